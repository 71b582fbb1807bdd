#include <ondrel/diagnosis/session_file_open.hpp>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/model/session_file.hpp>

namespace ondrel::diagnosis {

tl::expected<model::StreamSession, std::string> open_session_bytes(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now) {
    auto session = model::decode_session_file(bytes, file_name, now);
    if (session) session->findings = diagnose_session(*session).findings;
    return session;
}

tl::expected<model::StreamSession, std::string> open_session_file(
    const std::filesystem::path& path) {
    const auto bytes = model::read_session_file_bytes(path);
    if (!bytes) return tl::unexpected(bytes.error());
    return open_session_bytes(*bytes, model::session_file_name(path),
                              std::chrono::system_clock::now());
}

}  // namespace ondrel::diagnosis
