/*
 * Turns the bytes of a saved session, given in memory or read from a path, into a session with
 * freshly computed findings. Both entry points go through open_bytes and turn a failed allocation
 * into an error string, so a caller handles it like an error from decoding.
 */
#include <ondrel/diagnosis/session_file_open.hpp>

#include <new>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/model/session_file.hpp>

namespace ondrel::diagnosis {

namespace {

tl::expected<model::StreamSession, std::string> open_bytes(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now) {
    auto session = model::decode_session_file(bytes, file_name, now);
    // Findings in the decoded session are input to diagnose_session, and its full result replaces
    // them. A failed decode skips this step and returns its own error.
    if (session) session->findings = diagnose_session(*session).findings;
    return session;
}

}  // namespace

tl::expected<model::StreamSession, std::string> open_session_bytes(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now) {
    try {
        return open_bytes(bytes, file_name, now);
    } catch (const std::bad_alloc&) {
        return tl::unexpected(model::session_file_memory_error(file_name));
    }
}

tl::expected<model::StreamSession, std::string> open_session_file(
    const std::filesystem::path& path) {
    try {
        const auto file = model::read_session_file_bytes(path);
        if (!file) return tl::unexpected(file.error());
        return open_bytes(file->text(), model::session_file_name(path),
                          std::chrono::system_clock::now());
    } catch (const std::bad_alloc&) {
        return tl::unexpected(model::session_file_memory_error(path.string()));
    }
}

}  // namespace ondrel::diagnosis
