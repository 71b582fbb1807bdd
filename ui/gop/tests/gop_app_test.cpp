// The tab inside the application with its real worker: a chart click reaches
// the view state, and the extract button runs end to end (a probe of
// GStreamer's RTSP server, the button, the desktop portal's save dialog from
// a fake portal on a private bus, the export writer), after which ffprobe
// reads the file.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gop_fixture.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/gop/gop_workspace.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/rtsp_testing/gstreamer_server.hpp"
#include "ondrel/test_support/fake_portal.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/test_support/scripted_chooser.hpp"

namespace ondrel::gop::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class NoTextures final : public cameras::TextureStore {
  public:
    cameras::TextureId create(const std::string&, const cameras::RgbImage&) override { return 1; }
    void update(cameras::TextureId, const cameras::RgbImage&) override {}
    void release(cameras::TextureId) override {}
};

// The first line a command prints.
std::string first_line(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 256> buffer{};
    if (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out = buffer.data();
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// An access unit a decoder turns into a picture: a keyframe, or one with a
// slice among its NAL units. The probe's last access unit can be cut after
// its first packet: x264 sends the access unit delimiter in a packet of its
// own, and the H.265 payloader the VPS. The session keeps that unit; a
// decoder finds no picture in it.
bool holds_picture(const model::AccessUnitFrame& f) {
    if (f.kind == model::FrameKind::KeyframeIdr) return true;
    if (f.kind == model::FrameKind::ParameterSet) return false;
    for (const std::string_view slice : {"idr", "trail", "cra", "bla", "rasl", "radl", "tsa"}) {
        if (f.nal_summary.find(slice) != std::string::npos) return true;
    }
    return false;
}

struct Codec {
    const char* server;   // the test server's --codec
    const char* ffprobe;  // ffprobe's codec_name
    const char* button;
};

// The application with the GOP tab as its whole window, on the harness.
class GopApp : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir = fs::temp_directory_path() / ("ondrel-gop-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(dir);
    }

    void frame() {
        gui::RawInput in;
        in.time = h.time;
        in.screen_size = h.screen;
        in.events = std::move(h.pending);
        h.pending.clear();
        h.time += 1.0 / 60.0;
        (void)h.ctx.run(std::move(in), [this](gui::Ui& ui) { app->update(ui); });
    }
    ::testing::AssertionResult frames_until(const std::function<bool()>& done,
                                            std::chrono::seconds limit = 60s) {
        return gui::testing::frames_until([this] { frame(); }, done,
                                          gui::testing::FrameBudget::lasting(limit));
    }

    void start(std::shared_ptr<platform::FileChooser> chooser) {
        application::AppServices services{
            settings::SettingsStore(dir / "settings.json"), std::nullopt, {}, std::move(chooser)};
        h.screen = {1380.0F, 860.0F};
        app = application::create_app(
            h.ctx, std::nullopt,
            [this](gui::Ui& ui, const application::AppSnapshot& snapshot,
                   application::ViewState& draft) {
                std::vector<application::Action> actions;
                show_gop_workspace(ui, snapshot, draft, actions);
                seen_actions += actions.size();
                return actions;
            },
            textures, std::move(services));
    }

    fs::path dir;
    std::size_t seen_actions = 0;
    gui::testing::Harness h;
    NoTextures textures;
    std::unique_ptr<application::DiagnosticsApp> app;
};

class ExtractProbe : public GopApp, public ::testing::WithParamInterface<Codec> {};

TEST_P(ExtractProbe, TheReceivedVideoIsWrittenAsAStreamFfprobeReads) {
    rtsp_testing::GStreamerOptions options;
    options.codec = GetParam().server;
    rtsp_testing::GStreamerServer server(options);
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";

    const fs::path out = dir / (std::string("received.") + GetParam().server);
    test_support::FakePortalBus bus(
        test_support::FakePortalOptions::answering({"uri:file://" + out.string()}));
    start(std::make_shared<platform::PortalFileChooser>(bus.address()));

    probe::ProbeConfig config;
    config.url = server.url();
    config.username = "user";
    config.password = "pa ss";
    config.connect_timeout_ms = 4000;
    config.probe_duration_secs = 3;
    config.transport = model::Transport::Tcp;
    frame();
    (void)app->dispatch_action(application::actions::StartProbe{config}, h.ctx);
    ASSERT_TRUE(frames_until([this] { return !app->probe_job; }));
    ASSERT_TRUE(app->notice);
    ASSERT_EQ(app->notice->title, "Diagnosis complete") << app->notice->detail;
    const std::size_t units = app->session.access_units.size();
    ASSERT_GT(units, 0u);
    EXPECT_LT(units, 360u);
    ASSERT_FALSE(app->session.annex_b.empty());

    frame();
    frame();
    const gui::AccessNode* button = find_widget(h.ctx, GetParam().button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->enabled);
    h.click(button->rect.center());
    ASSERT_TRUE(frames_until([this, &out] {
        return fs::exists(out) && !app->pending_dialog.busy() && !app->export_job;
    }));
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Export saved") << app->notice->detail;
    EXPECT_EQ(bus.recorded_calls().size(), 1u);

    const std::string probe = first_line(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,nb_read_frames -of csv=p=0 '" +
        out.string() + "'");
    // Every access unit is a frame: one the end of the probe cut from its
    // picture is none.
    for (const auto& f : app->session.access_units) EXPECT_TRUE(holds_picture(f)) << f.index;
    EXPECT_EQ(app->session.video_spec.total_frames, units);
    const auto& frames = app->session.access_units;
    const auto key = std::find_if(frames.begin(), frames.end(), [](const auto& f) {
        return f.kind == model::FrameKind::KeyframeIdr;
    });
    ASSERT_NE(key, frames.end()) << "no keyframe in " << units << " access units";
    // Like a camera's, the server's stream is joined within a GOP: a decoder
    // may drop the frames before the first keyframe, and reads every one
    // from it on.
    unsigned read_frames = 0;
    char codec[16] = {};
    ASSERT_EQ(std::sscanf(probe.c_str(), "%15[^,],%u", codec, &read_frames), 2) << probe;
    EXPECT_EQ(std::string(codec), GetParam().ffprobe);
    EXPECT_GE(read_frames, static_cast<unsigned>(frames.end() - key)) << probe;
    EXPECT_LE(read_frames, units) << probe;
}

TEST_F(GopApp, ChartClicksReachTheViewStateOnce) {
    auto chooser = std::make_shared<test_support::ScriptedFileChooser>();
    start(chooser);
    frame();
    (void)app->dispatch_action(application::actions::LoadExampleTrace{}, h.ctx);
    frame();
    frame();
    const std::size_t n = app->session.access_units.size();
    ASSERT_GT(n, 20u);
    const gui::AccessNode* chart = nullptr;
    for (const gui::AccessNode& node : h.ctx.accessibility().nodes()) {
        if (node.role == gui::Role::Image) chart = &node;
    }
    ASSERT_NE(chart, nullptr);
    // The loaded example shows all its frames; bar 20 sits at this place.
    const gui::Rect block = chart->rect;
    const float slot = (block.width() - 56.0F) / static_cast<float>(n);
    h.click({block.min.x + 44.0F + 20.5F * slot, block.max.y - 40.0F});
    frame();
    EXPECT_EQ(app->view.selected_frame, 20u);
    EXPECT_EQ(seen_actions, 0u);  // a selection is a view-state edit, not an action
    frame();
    EXPECT_EQ(app->view.selected_frame, 20u);
    EXPECT_TRUE(chooser->calls().empty());
}

// A session read from a file may number its frames with gaps. The first
// damaged frame is selected by its index, the quantity the chart's clicks
// report and its outline compares, and the inspector shows that frame.
TEST_F(GopApp, TheFirstDamagedFrameIsSelectedByItsIndexAcrossAGap) {
    start(std::make_shared<test_support::ScriptedFileChooser>());
    frame();
    model::StreamSession session = diagnosis::build_example_session();
    auto& units = session.access_units;
    const auto damaged = std::find_if(units.begin(), units.end(), [](const auto& unit) {
        return unit.local_loss || unit.gop_corrupted;
    });
    ASSERT_NE(damaged, units.end());
    const std::uint64_t index = damaged->index;
    ASSERT_GT(index, 4u);
    units.erase(units.begin() + 1, units.begin() + 4);
    app->apply_session(std::move(session));
    EXPECT_EQ(app->view.selected_frame, index);
    frame();
    frame();
    bool badge = false;
    const gui::ShapeLog& log = h.ctx.shape_log();
    for (const std::uint32_t i : log.paint_order()) {
        for (const auto& shape : log.layers()[i].shapes) {
            const auto* text = std::get_if<gui::TextShape>(&shape.shape);
            badge =
                badge || (text != nullptr && log.text(text->text) == "#" + std::to_string(index));
        }
    }
    EXPECT_TRUE(badge) << "the inspector shows another frame";
}

INSTANTIATE_TEST_SUITE_P(Codecs, ExtractProbe,
                         ::testing::Values(Codec{"h264", "h264", "Extract Raw Annex-B (.h264)"},
                                           Codec{"h265", "hevc", "Extract Raw Annex-B (.h265)"}),
                         [](const auto& param) { return std::string(param.param.server); });

}  // namespace
}  // namespace ondrel::gop::testing
