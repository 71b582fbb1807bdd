#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include <ondrel/model/session.hpp>

namespace ondrel::diagnosis {

// Opens a session file (current or legacy form) and returns the session
// ready to show: its findings replaced by a fresh diagnosis. The error text
// is meant for the user.
[[nodiscard]] tl::expected<model::StreamSession, std::string> open_session_file(
    const std::filesystem::path& path);

// The same from bytes already read; `now` is a legacy session's creation time.
[[nodiscard]] tl::expected<model::StreamSession, std::string> open_session_bytes(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now);

}  // namespace ondrel::diagnosis
