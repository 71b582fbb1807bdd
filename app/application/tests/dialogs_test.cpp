// File dialogs through the application: what each request shows, the one
// dialog at a time, and what a closed dialog's answer does. Cameras too,
// since their snapshots and recordings go through the dialogs.
#include "app_fixture.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::application::testing {
namespace {

class Dialogs : public AppFixture {
  protected:
    // Frames until the chooser's answer has been taken in.
    void close_dialog(std::optional<std::string> path) {
        ASSERT_TRUE(chooser->answer(std::move(path)));
        ASSERT_TRUE(frames_until([this] { return !app->pending_dialog.busy(); }, 10s));
    }
    void add_camera(std::string url, std::string password = {}) {
        perform({actions::AddCamera{AddCameraRequest{.name = "",
                                                     .url = std::move(url),
                                                     .username = "",
                                                     .password = std::move(password),
                                                     .vendor = std::nullopt,
                                                     .watch = false,
                                                     .transport = model::Transport::Tcp}}});
    }
};

TEST_F(Dialogs, EachRequestHasItsTitleFilterAndSuggestedName) {
    using platform::OpenFile;
    using platform::SaveFile;
    struct Row {
        Action action;
        std::string codec;
        std::string title;
        std::string label;
        std::vector<std::string> extensions;
        platform::DialogMode mode;
    };
    const std::vector<Row> rows = {
        {actions::OpenCaptureDialog{},
         "H264",
         "Open Capture or RTSP Session",
         "RTSP Captures & Sessions",
         {"cap", "odsession", "pcap", "pcapng"},
         OpenFile{}},
        {actions::Export{exports::ExportKind::Json},
         "H264",
         "Export Ondrel Artifact",
         "JSON",
         {"json"},
         SaveFile{"rtsp-diagnosis.json"}},
        {actions::Export{exports::ExportKind::Markdown},
         "H264",
         "Export Ondrel Artifact",
         "MD",
         {"md"},
         SaveFile{"rtsp-diagnosis.md"}},
        {actions::Export{exports::ExportKind::Session},
         "H264",
         "Export Ondrel Artifact",
         "ODSESSION",
         {"odsession"},
         SaveFile{"rtsp-diagnosis.odsession"}},
        {actions::Export{exports::ExportKind::AnnexB},
         "H264",
         "Export Ondrel Artifact",
         "H264",
         {"h264"},
         SaveFile{"rtsp-diagnosis.h264"}},
        {actions::Export{exports::ExportKind::AnnexB},
         "HEVC",
         "Export Ondrel Artifact",
         "H265",
         {"h265"},
         SaveFile{"rtsp-diagnosis.h265"}},
        {actions::SaveSnapshot{"cam-2"},
         "H264",
         "Save Camera Snapshot (PNG)",
         "PNG Image",
         {"png"},
         SaveFile{"cam-2-snapshot.png"}},
        {actions::ToggleRecording{"cam-2"},
         "H264",
         "Record Live Camera Stream (MP4)",
         "MP4 Video",
         {"mp4"},
         SaveFile{"cam-2-recording.mp4"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title + " " + row.label);
        chooser = std::make_shared<test_support::ScriptedFileChooser>();
        start();
        perform({actions::LoadExampleTrace{}});
        app->session.video_spec.codec = row.codec;
        const std::optional<StatusNotice> before = app->notice;
        const std::uint64_t next_request = app->next_request_id;
        perform({row.action});
        const auto calls = chooser->calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].config.title, row.title);
        ASSERT_EQ(calls[0].config.filters.size(), 1u);
        EXPECT_EQ(calls[0].config.filters[0].label, row.label);
        EXPECT_EQ(calls[0].config.filters[0].extensions, row.extensions);
        EXPECT_FALSE(calls[0].config.all_files_label);
        EXPECT_EQ(calls[0].mode, row.mode);

        // Cancelled: nothing happens.
        close_dialog(std::nullopt);
        EXPECT_EQ(app->notice, before);
        EXPECT_EQ(app->next_request_id, next_request);
        EXPECT_FALSE(app->export_job);
        EXPECT_FALSE(app->probe_job);
    }
}

TEST_F(Dialogs, ARequestWhileOneIsOpenIsDroppedAndWorksOnceItClosed) {
    start();
    perform({actions::LoadExampleTrace{}});
    perform({actions::OpenCaptureDialog{}, actions::Export{exports::ExportKind::Pdf}});
    perform({actions::SaveSnapshot{"cam-1"}});
    ASSERT_EQ(chooser->calls().size(), 1u);
    ASSERT_TRUE(app->pending_dialog.purpose());
    EXPECT_TRUE(std::holds_alternative<dialog::OpenCapture>(*app->pending_dialog.purpose()));

    close_dialog(std::nullopt);
    perform({actions::Export{exports::ExportKind::Pdf}});
    ASSERT_EQ(chooser->calls().size(), 2u);
    EXPECT_EQ(chooser->calls()[1].mode,
              platform::DialogMode{platform::SaveFile{"rtsp-diagnosis.pdf"}});
}

TEST_F(Dialogs, ChosenCaptureIsOpenedWithItsBytes) {
    start();
    perform({actions::OpenCaptureDialog{}});
    const std::string path = (dir / "caf\xE9.pcap").string();
    close_dialog(path);
    ASSERT_TRUE(app->probe_job);
    ASSERT_TRUE(app->progress);
    EXPECT_EQ(app->progress->message, "Analyzing capture...");
    EXPECT_EQ(app->active_tab, WorkspaceTab::Overview);
    ASSERT_FALSE(app->settings.recent_sources.empty());
    EXPECT_EQ(app->settings.recent_sources[0].kind, settings::SourceKind::PcapFile);
    EXPECT_EQ(app->settings.recent_sources[0].target, text::decode_utf8_lossy(path));
}

TEST_F(Dialogs, AnAnswerIsTakenInOnceInAFrameOfSeveralPasses) {
    start();
    perform({actions::OpenCaptureDialog{}});
    ASSERT_TRUE(chooser->answer((dir / "a.pcap").string()));
    const std::uint64_t generation = app->generation;
    int passes = 0;
    draw = [&](gui::Ui& ui, const AppSnapshot&, ViewState&) {
        ++passes;
        if (ui.ctx().pass_index() == 0) ui.ctx().request_discard("measuring");
        return std::vector<Action>{};
    };
    frame();
    draw = nullptr;
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(app->pending_dialog.busy());
    EXPECT_EQ(app->generation, generation + 1);
    EXPECT_TRUE(app->probe_job);
}

TEST_F(Dialogs, CamerasAreStoredWithoutCredentialsAndEachClickReachesTheWallOnce) {
    start();
    perform({actions::AddCamera{AddCameraRequest{.name = "",
                                                 .url = "  rtsp://admin:s3cret@10.0.0.5:554/s1 ",
                                                 .username = "",
                                                 .password = "",
                                                 .vendor = "Hikvision",
                                                 .watch = true,
                                                 .transport = model::Transport::Tcp}}});
    ASSERT_EQ(app->settings.saved_cameras.size(), 1u);
    const settings::SavedCamera first = app->settings.saved_cameras[0];
    EXPECT_EQ(first.id, "cam-1");
    EXPECT_EQ(first.name, "Hikvision (10.0.0.5)");
    EXPECT_EQ(first.sanitized_url, "rtsp://10.0.0.5:554/s1");
    EXPECT_EQ(first.username, "admin");
    EXPECT_EQ(app->wall->passwords.at("cam-1"), "s3cret");
    EXPECT_EQ(app->view.selected_camera, "cam-1");
    EXPECT_EQ(app->view.probe_url, "rtsp://10.0.0.5:554/s1");
    EXPECT_EQ(app->view.probe_username, "admin");
    EXPECT_EQ(app->active_tab, WorkspaceTab::Wall);
    EXPECT_FALSE(app->view.show_startup);
    ASSERT_EQ(monitor->started.size(), 1u);
    EXPECT_EQ(monitor->started[0].url, "rtsp://admin:s3cret@10.0.0.5:554/s1");
    ASSERT_FALSE(app->settings.recent_sources.empty());
    EXPECT_EQ(app->settings.recent_sources[0].label, "Hikvision (10.0.0.5)");
    EXPECT_EQ(app->settings.recent_sources[0].target, "rtsp://10.0.0.5:554/s1");

    // The same camera with other credentials and a name: updated in place,
    // the remembered password kept.
    perform({actions::AddCamera{AddCameraRequest{.name = " Porch ",
                                                 .url = "rtsp://viewer@10.0.0.5:554/s1",
                                                 .username = "",
                                                 .password = "",
                                                 .vendor = std::nullopt,
                                                 .watch = false,
                                                 .transport = model::Transport::Udp}}});
    ASSERT_EQ(app->settings.saved_cameras.size(), 1u);
    EXPECT_EQ(app->settings.saved_cameras[0].name, "Porch");
    EXPECT_EQ(app->settings.saved_cameras[0].username, "viewer");
    EXPECT_EQ(app->settings.saved_cameras[0].transport, model::Transport::Udp);
    EXPECT_EQ(app->settings.saved_cameras[0].vendor, "Hikvision");
    EXPECT_EQ(app->wall->passwords.at("cam-1"), "s3cret");
    EXPECT_EQ(monitor->started.size(), 1u);

    add_camera("rtsp://10.0.0.6/s1", "pw2");
    ASSERT_EQ(app->settings.saved_cameras.size(), 2u);
    EXPECT_EQ(app->settings.saved_cameras[1].name, "Camera 10.0.0.6");

    perform({actions::WatchCamera{"cam-2"}});
    EXPECT_EQ(monitor->started.size(), 2u);
    EXPECT_EQ(app->view.probe_url, "rtsp://10.0.0.6/s1");
    perform({actions::StopWatching{"cam-2"}});
    EXPECT_EQ(monitor->stopped, std::vector<std::string>{"cam-2"});
    perform({actions::WatchCamera{"cam-9"}, actions::DiagnoseCamera{"cam-9"}});
    EXPECT_EQ(monitor->started.size(), 2u);
    EXPECT_FALSE(app->probe_job);

    app->view.probe_timeout_ms = 90000;
    perform({actions::DiagnoseCamera{"cam-1"}});
    EXPECT_TRUE(app->probe_job);
    EXPECT_EQ(app->active_tab, WorkspaceTab::Overview);
    EXPECT_EQ(app->view.probe_url, "rtsp://10.0.0.5:554/s1");
    EXPECT_EQ(app->view.probe_username, "viewer");
    EXPECT_EQ(app->view.probe_password, "s3cret");
    EXPECT_EQ(app->view.probe_transport, model::Transport::Udp);

    perform({actions::RemoveCamera{"cam-1"}});
    EXPECT_EQ(monitor->stopped, (std::vector<std::string>{"cam-2", "cam-1"}));
    ASSERT_EQ(app->settings.saved_cameras.size(), 1u);
    EXPECT_FALSE(app->wall->passwords.contains("cam-1"));
    EXPECT_EQ(app->view.selected_camera, "cam-2");
    auto disk = settings::SettingsStore(settings_file()).load();
    ASSERT_TRUE(disk && *disk);
    ASSERT_EQ((*disk)->saved_cameras.size(), 1u);
    EXPECT_EQ((*disk)->saved_cameras[0].id, "cam-2");
}

TEST_F(Dialogs, RecordingWatchesFirstAndSnapshotReportsItsSize) {
    start();
    add_camera("rtsp://10.0.0.7/live", "pw");

    perform({actions::ToggleRecording{"cam-1"}});
    close_dialog((dir / "out.mp4").string());
    ASSERT_EQ(monitor->started.size(), 1u);
    ASSERT_EQ(monitor->recordings.size(), 1u);
    EXPECT_EQ(monitor->recordings[0].url, "rtsp://10.0.0.7/live -> " + (dir / "out.mp4").string())
        << "the recorder is given the URL with the user's secrets only when a user is set";
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Recording failed");
    EXPECT_EQ(app->notice->detail, "no recorder here");

    // While it records, the same click stops it and opens no dialog.
    monitor->current["cam-1"].recording = true;
    frame();
    perform({actions::ToggleRecording{"cam-1"}});
    EXPECT_EQ(chooser->calls().size(), 1u);

    perform({actions::SaveSnapshot{"cam-1"}});
    const std::string png = (dir / "snap.png").string();
    close_dialog(png);
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Snapshot saved");
    EXPECT_EQ(app->notice->detail, png + " (0.0 KB)");

    // A recording path for a camera removed meanwhile is ignored.
    perform({actions::ToggleRecording{"cam-5"}});
    const auto notice = app->notice;
    close_dialog((dir / "gone.mp4").string());
    EXPECT_EQ(monitor->recordings.size(), 1u);
    EXPECT_EQ(app->notice, notice);
}

}  // namespace
}  // namespace ondrel::application::testing
