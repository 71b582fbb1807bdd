// Writes the HTML reports the browser check opens: the example trace, an
// empty session and a session whose texts are hostile markup. Each goes
// through the export dispatcher, as a user's export would.
#include <cstdio>
#include <filesystem>
#include <string>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/export/write_export.hpp>
#include <ondrel/test_support/hostile_session.hpp>

namespace {

bool write_page(const std::filesystem::path& path, const ondrel::model::StreamSession& session,
                const ondrel::model::StreamSession* baseline) {
    const auto written =
        ondrel::exports::write_export(ondrel::exports::ExportKind::Html, path, session, baseline);
    if (!written) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), written.error().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    const ondrel::model::StreamSession hostile = ondrel::test_support::hostile_session();
    const bool ok =
        write_page(dir / "example.html", ondrel::diagnosis::build_example_session(), nullptr) &&
        write_page(dir / "empty.html", ondrel::model::StreamSession{}, nullptr) &&
        // The session as its own baseline puts its texts in the A/B table too.
        write_page(dir / "hostile.html", hostile, &hostile);
    return ok ? 0 : 1;
}
