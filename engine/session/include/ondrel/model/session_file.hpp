#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <ondrel/file/read_file.hpp>
#include <tl/expected.hpp>

#include "ondrel/model/session.hpp"

namespace ondrel::model {

// Envelope values of the current session-file form.
inline constexpr std::uint32_t kSessionFileVersion = 2;
inline constexpr std::string_view kSessionFileProduct = "ondrel";
inline constexpr std::string_view kSessionFileProductVersion = "1.0.8";

// A session file is read whole into memory; anything larger is refused
// rather than risk exhausting memory on a stray file.
inline constexpr std::uint64_t kMaxSessionFileBytes = std::uint64_t{1} << 30;

// The bytes of a session file (UTF-8 JSON, no trailing newline) holding the
// session, its stored findings and its Annex B bytes. Nothing is written to
// disk here. `saved_at` is the envelope's creation time.
[[nodiscard]] tl::expected<std::string, std::string> encode_session_file(
    const StreamSession& session);
[[nodiscard]] tl::expected<std::string, std::string> encode_session_file(
    const StreamSession& session, std::chrono::system_clock::time_point saved_at);

// Reads the bytes of a session file, current envelope or legacy form, into
// a session as stored; the caller diagnoses it. `file_name` names a legacy
// session's source, `now` becomes a legacy session's creation time. The
// error texts are meant for the user; running out of memory is one of them,
// never an exception. A legacy file is recognised without building a
// document tree.
[[nodiscard]] tl::expected<StreamSession, std::string> decode_session_file(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now);

// Whole file contents, at most kMaxSessionFileBytes; errors read
// "read .odsession {path}: {reason}".
[[nodiscard]] tl::expected<file::FileBytes, std::string> read_session_file_bytes(
    const std::filesystem::path& path);

// The error text of a session file that could not be opened for want of memory.
[[nodiscard]] std::string session_file_memory_error(std::string_view shown_path);

// Last component of the path when there is one in valid UTF-8, else
// "session.odsession".
std::string session_file_name(const std::filesystem::path& path);

}  // namespace ondrel::model
