#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <ondrel/model/session.hpp>
#include <tl/expected.hpp>

namespace ondrel::capture {

// Reads a pcap or pcapng file and replays it into a session. Errors: "failed to
// read {path}: {reason}" and the capture reader's texts.
[[nodiscard]] tl::expected<model::StreamSession, std::string> import_capture_file(
    std::string_view path);

// The same import over a capture held in memory; `file_name` names the session.
[[nodiscard]] tl::expected<model::StreamSession, std::string> build_capture_session(
    std::string file_name, std::vector<std::uint8_t> bytes);

// "pcap-" and the file name folded to lower-case letters, digits and "-".
std::string capture_session_id(std::string_view file_name);

}  // namespace ondrel::capture
