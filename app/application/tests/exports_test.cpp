// Exports end to end: the Export action, the chooser's path, the real worker
// and the engine's writers; the files are read back.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app_fixture.hpp"
#include "ondrel/json/value.hpp"

namespace ondrel::application::testing {
namespace {

class Exports : public AppFixture {
  protected:
    void open_capture(const char* name) {
        start({.engine_jobs = true});
        perform({actions::OpenCapturePath{capture_path(name)}});
        ASSERT_TRUE(job_done());
        ASSERT_EQ(app->notice->title, "Diagnosis complete");
    }
    // Exports through the dialog to path and waits for the writer's end.
    void export_to(exports::ExportKind kind, const std::string& path) {
        chooser->answer_at_once(path);
        perform({actions::Export{kind}});
        ASSERT_TRUE(
            frames_until([this] { return !app->pending_dialog.busy() && !app->export_job; }));
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(Exports, EveryKindIsWrittenToTheChosenPath) {
    open_capture("h264-udp-loss.pcap");
    struct Row {
        exports::ExportKind kind;
        const char* file;
        std::function<void(const fs::path&)> check;
    };
    const std::vector<Row> rows = {
        {exports::ExportKind::Json, "r.json",
         [](const fs::path& p) { EXPECT_TRUE(json::parse_value(read(p))) << read(p); }},
        {exports::ExportKind::Markdown, "r.md",
         [](const fs::path& p) { EXPECT_TRUE(read(p).starts_with("#")); }},
        {exports::ExportKind::Html, "r.html",
         [](const fs::path& p) { EXPECT_NE(read(p).find("</html>"), std::string::npos); }},
        {exports::ExportKind::Pdf, "r.pdf",
         [](const fs::path& p) {
             EXPECT_TRUE(read(p).starts_with("%PDF-"));
             const std::string command = "qpdf --check '" + p.string() + "' > /dev/null";
             EXPECT_EQ(std::system(command.c_str()), 0);
         }},
        {exports::ExportKind::AnnexB, "r.h264",
         [](const fs::path& p) {
             const std::string bytes = read(p);
             EXPECT_TRUE(bytes.starts_with(std::string("\0\0\0\1", 4)) ||
                         bytes.starts_with(std::string("\0\0\1", 3)));
         }},
        {exports::ExportKind::Session, "r.odsession", [](const fs::path&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const fs::path path = dir / row.file;
        export_to(row.kind, path.string());
        ASSERT_TRUE(app->notice);
        EXPECT_EQ(app->notice->title, "Export saved") << app->notice->detail;
        EXPECT_TRUE(app->notice->detail.starts_with(path.string() + " ("));
        ASSERT_TRUE(fs::exists(path));
        EXPECT_GT(fs::file_size(path), 0u);
        row.check(path);
    }
    EXPECT_EQ(chooser->calls().size(), rows.size());

    // The session file opens again as the same capture.
    const model::StreamSession written = app->session;
    perform({actions::OpenCapturePath{(dir / "r.odsession").string()}});
    ASSERT_TRUE(job_done());
    EXPECT_EQ(app->notice->title, "Diagnosis complete");
    EXPECT_EQ(app->session.rtp_packets.size(), written.rtp_packets.size());
    EXPECT_EQ(app->settings.recent_sources.at(0).kind, settings::SourceKind::SessionFile);
}

TEST_F(Exports, AnHevcSessionProposesItsOwnStreamName) {
    open_capture("h265-tcp-interleaved.pcap");
    export_to(exports::ExportKind::AnnexB, (dir / "s.h265").string());
    EXPECT_EQ(chooser->calls().at(0).mode,
              platform::DialogMode{platform::SaveFile{"rtsp-diagnosis.h265"}});
    EXPECT_TRUE(read(dir / "s.h265").starts_with(std::string("\0\0", 2)));
}

TEST_F(Exports, BadPlacesFailWithTheWritersTextAndLeaveNothing) {
    open_capture("h264-udp-loss.pcap");
    fs::create_directories(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const bool as_root = ::geteuid() == 0;
    struct Row {
        const char* what;
        fs::path path;
    };
    std::vector<Row> rows = {{"missing folder", dir / "gone" / "r.json"}, {"a directory", dir}};
    if (!as_root) rows.push_back({"read-only folder", dir / "ro" / "r.json"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        export_to(exports::ExportKind::Json, row.path.string());
        ASSERT_TRUE(app->notice);
        EXPECT_EQ(app->notice->title, "Export failed");
        EXPECT_EQ(app->notice->kind, NoticeKind::Error);
        EXPECT_FALSE(app->notice->detail.empty());
    }
    EXPECT_FALSE(fs::exists(dir / "gone"));
    EXPECT_TRUE(fs::is_empty(dir / "ro"));
    fs::permissions(dir / "ro", fs::perms::owner_all);
}

TEST_F(Exports, APathThatIsNotTextIsWrittenAsItsBytes) {
    open_capture("h264-udp-loss.pcap");
    const fs::path path = dir / "report\xff.json";
    export_to(exports::ExportKind::Json, path.string());
    EXPECT_EQ(app->notice->title, "Export saved");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(app->notice->detail.starts_with((dir / "report").string() + "\uFFFD.json ("));
}

TEST_F(Exports, TheIdleSessionIsWrittenInItsEmptyForms) {
    start({.engine_jobs = true});
    frame();
    for (auto [kind, file] : {std::pair{exports::ExportKind::Json, "e.json"},
                              std::pair{exports::ExportKind::Markdown, "e.md"}}) {
        app->start_export(kind, (dir / file).string());
        ASSERT_TRUE(frames_until([this] { return !app->export_job; }));
        EXPECT_EQ(app->notice->title, "Export saved") << app->notice->detail;
        EXPECT_GT(fs::file_size(dir / file), 0u);
    }
    EXPECT_TRUE(json::parse_value(read(dir / "e.json")));
}

// Kept as it is: the first export's end no longer matches the export slot
// once a second export started, so it is taken as the job's.
TEST_F(Exports, AnEarlierExportsCancelShowsProbeStopped) {
    start();
    frame();
    app->start_export(exports::ExportKind::Json, (dir / "a.json").string());
    const worker::JobTicket first = *app->export_job;
    app->start_export(exports::ExportKind::Json, (dir / "b.json").string());
    const worker::JobTicket second = *app->export_job;
    ASSERT_NE(first, second);
    app->handle_worker_event({worker::WorkerEvent::Cancelled{first}});
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Probe stopped");
    EXPECT_EQ(app->export_job, second);
    app->handle_worker_event({worker::WorkerEvent::Cancelled{second}});
    EXPECT_FALSE(app->export_job);
    EXPECT_EQ(app->notice->title, "Probe stopped");
}

}  // namespace
}  // namespace ondrel::application::testing
