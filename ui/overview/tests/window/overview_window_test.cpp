// The Diagnosis page in a real window under Xvfb, in both themes, for the
// example trace and a capture with loss: photographed under the build's
// screenshot folder, with the verdict stripe and the IDR bars' amber read
// back from the pixels.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "../../../../app/cameras/tests/fakes.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/overview/overview_model.hpp"
#include "ondrel/overview/overview_workspace.hpp"
#include "ondrel/rtsp_testing/gstreamer_server.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::overview {
namespace {

namespace fs = std::filesystem;
namespace shots = window::testing;

// Packs red, green and blue as 0xRRGGBB and leaves alpha out. Rows follow one another without
// padding, four bytes a pixel: in an image 1000 wide, (19, 40) starts at byte (40 × 1000 + 19) × 4
// = 160076. The point must lie inside the image.
std::uint32_t pixel(const window::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return std::uint32_t{img.pixels[i]} << 16U | std::uint32_t{img.pixels[i + 1]} << 8U |
           img.pixels[i + 2];
}

// Packs the same way as pixel, so that a palette colour and a picture's pixel compare as plain
// numbers.
std::uint32_t rgb(gui::Color32 c) {
    return std::uint32_t{c.r} << 16U | std::uint32_t{c.g} << 8U | c.b;
}

// Owns what a snapshot is built from. shoot points the snapshot at `baseline`, so a Shown must
// live until its frames are drawn.
struct Shown {
    model::StreamSession session;
    diagnosis::DiagnosisSummary diagnosis;
    std::vector<exports::ClientRecipe> recipes;
    std::optional<model::StreamSession> baseline;
};

Shown shown(model::StreamSession session) {
    Shown s{std::move(session), {}, {}, std::nullopt};
    // Diagnosis and recipes are made from s.session, because the parameter has already been moved
    // from.
    s.diagnosis = diagnosis::diagnose_session(s.session);
    s.recipes = exports::build_client_recipes(s.session);
    return s;
}

// Gives each test its own Xvfb display and a scratch folder; shoot opens a window there, draws a
// Shown and returns its pixels, and expect_stripe reads the verdict's colour from them.
struct OverviewWindow : ::testing::Test {
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
        dir = fs::temp_directory_path() / ("ondrel-overview-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when `dir` was not yet set.
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Draws the page as the Diagnosis tab would for a few frames and
    // returns the last one. With a `shift`, the page body alone is drawn that
    // far up, to show the cards below the window's height.
    window::RgbaImage shoot(const Shown& s, bool dark, const std::string& file,
                            float shift = 0.0F) {
        auto opened = shots::open_gallery_window("Ondrel diagnosis", {1000.0F, 740.0F}, dir);
        EXPECT_TRUE(opened) << opened.error();
        // An ASSERT cannot be used in a function that returns a value, so a failed opening is
        // recorded and an empty image goes back; callers check `pixels` before reading one.
        if (!opened) return {};
        window::NativeWindow& win = **opened;
        ecomp::add_font_catalog(win.ctx(), i18n::product_catalog_tables());
        const settings::Settings settings;
        const std::unordered_map<std::string, live::CameraWatchStatus> watch;
        const std::unordered_map<std::string, cameras::TextureId> textures;
        application::ViewState draft;
        const ecomp::ThemeTokens tokens =
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
        const auto build = [&](gui::Ui& ui) {
            ecomp::apply_theme(tokens, ui);
            ui.painter().rect_filled(ui.max_rect(), {}, tokens.background);
            application::AppSnapshot snap =
                application::snapshot_of(s.session, s.diagnosis, settings, watch, textures);
            snap.recipes = s.recipes;
            snap.baseline = s.baseline ? &*s.baseline : nullptr;
            snap.active_tab = application::WorkspaceTab::Overview;
            // The page works on a copy that replaces `draft` only if the pass is kept. A discarded
            // pass runs again, and its changes would otherwise be applied twice.
            application::ViewState d = draft;
            // Collected because the page needs somewhere to append them, then dropped: no
            // application is there to perform them.
            std::vector<application::Action> actions;
            if (shift > 0.0F) {
                gui::UiBuilder b;
                // A shift of 420 puts the top at 12 − 420 = −408, so what lay 420 points down
                // comes to the usual top. The width leaves 16 on each side, and the height of 4000
                // gives room for the cards below the window's edge.
                b.max_rect = gui::Rect::from_min_size({16.0F, 12.0F - shift},
                                                      {ui.max_rect().width() - 32.0F, 4000.0F});
                b.layout = gui::Layout::top_down(gui::Align::Min);
                (void)ui.child(std::move(b), [&](gui::Ui& page) {
                    show_overview_body(page, resolve_page_look(page), snap, d, actions);
                });
            } else {
                show_overview_workspace(ui, snap, d, actions);
            }
            if (!ui.ctx().will_discard()) draft = std::move(d);
        };
        // Several frames let the layout settle before the last one is read.
        for (int i = 0; i < 4; ++i) win.run_frame(build);
        window::RgbaImage img = win.last_frame();
        shots::save_gallery_shot(img, file);
        return img;
    }

    // The stripe's colour sits 1 to 5 points right of the verdict box's
    // left edge (16 in), below its top.
    void expect_stripe(const window::RgbaImage& img, const Shown& s, bool dark) {
        const ecomp::ThemeTokens tokens =
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
        const gui::Color32 want =
            verdict_color(s.diagnosis.severity, tokens, analysis::analysis_palette(dark));
        // At one pixel to a point, the box starts at (16, 12); inset 1 and 4 wide, the stripe
        // covers x from 17 to 21, so 19 is its middle. Down, it starts at 12 + 6 = 18, well above
        // 40. The pixel at 12 lies in the margin left of the box and shows that the colour does
        // not fill the whole row.
        EXPECT_EQ(pixel(img, 19, 40), rgb(want));
        EXPECT_NE(pixel(img, 12, 40), rgb(want));
    }

    std::optional<shots::Xvfb> server;
    fs::path dir;
};

TEST_F(OverviewWindow, ExampleTraceInBothThemes) {
    Shown s = shown(diagnosis::build_example_session());
    // shown leaves the baseline empty, so it is added here; it is what brings the A/B Compare
    // button into the picture.
    s.baseline = diagnosis::build_sample_baseline();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const std::string theme = dark ? "dark" : "light";
        const window::RgbaImage top = shoot(s, dark, "overview_example_" + theme + ".png");
        ASSERT_FALSE(top.pixels.empty());
        expect_stripe(top, s, dark);
        // The IDR bars of the preview in the palette's amber.
        EXPECT_TRUE(shots::colours_in(top).contains(rgb(analysis::analysis_palette(dark).amber)));
        (void)shoot(s, dark, "overview_example_" + theme + "_lower.png", 420.0F);
    }
}

TEST_F(OverviewWindow, LossyCaptureInBothThemes) {
    auto imported =
        capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-udp-loss.pcap");
    // Stops here on a failed import, as the next line takes the session out of the result.
    ASSERT_TRUE(imported) << imported.error();
    const Shown s = shown(std::move(*imported));
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const std::string theme = dark ? "dark" : "light";
        const window::RgbaImage top = shoot(s, dark, "overview_capture_" + theme + ".png");
        ASSERT_FALSE(top.pixels.empty());
        expect_stripe(top, s, dark);
        const auto palette = analysis::analysis_palette(dark);
        EXPECT_TRUE(shots::colours_in(top).contains(rgb(palette.amber)));
        // Amber and red are looked for in the whole picture, in the palette of the theme being
        // drawn, so the check does not depend on where the bars land.
        EXPECT_TRUE(shots::colours_in(top).contains(rgb(palette.red)));
        (void)shoot(s, dark, "overview_capture_" + theme + "_lower.png", 420.0F);
    }
}

// The lossy TCP capture, and the UDP capture with every media packet taken
// out: a session in which nothing arrived shows no loss figure and no
// success, and its Transport header without a lower transport reads UDP.
TEST_F(OverviewWindow, LossyTcpCaptureAndASessionWithoutMedia) {
    const std::string captures = ONDREL_CAPTURES_DIR;
    auto lossy = capture::import_capture_file(captures + "/h264-tcp-lossy.pcap");
    ASSERT_TRUE(lossy) << lossy.error();
    EXPECT_FALSE(
        shoot(shown(std::move(*lossy)), true, "overview_tcp_lossy_dark.png").pixels.empty());

    auto udp = capture::import_capture_file(captures + "/h264-udp-loss.pcap");
    ASSERT_TRUE(udp) << udp.error();
    model::StreamSession quiet = std::move(*udp);
    quiet.rtp_packets.clear();
    quiet.rtcp_packets.clear();
    quiet.rtp_metrics.clear();
    quiet.telemetry.clear();
    quiet.access_units.clear();
    quiet.annex_b.clear();
    quiet.video_spec = {};
    quiet.video_spec.codec = "unknown";
    // The imported findings speak of packets that are now gone. They are cleared before the new
    // diagnosis so that it does not see them.
    quiet.findings.clear();
    quiet.findings = diagnosis::diagnose_session(quiet).findings;
    const ecomp::CatalogRef english{i18n::product_catalog_entries(),
                                    i18n::product_catalog_translations(),
                                    ecomp::LanguageId::English};
    EXPECT_EQ(rtp_tile(quiet, english).value, "—");
    EXPECT_EQ(rtp_tile(quiet, english).tone, ecomp::Tone::Neutral);
    EXPECT_EQ(video_tile(quiet).badge, "VIDEO");
    // The tiles are checked before `quiet` is moved into shown below; the transport string is
    // printed if this fails.
    EXPECT_EQ(transport_tile(quiet, english).value, "UDP") << quiet.transport_used;
    const Shown s = shown(std::move(quiet));
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const window::RgbaImage img =
            shoot(s, dark, std::string("overview_no_rtp_") + (dark ? "dark" : "light") + ".png");
        ASSERT_FALSE(img.pixels.empty());
        expect_stripe(img, s, dark);
    }
}

// A probe of GStreamer's server by the real application and worker, drawn
// by the page on the window's own context, photographed in both themes.
struct ProbedWindow : OverviewWindow {
    // Starts the server, sends StartProbe to an application on the window's context, runs frames
    // until the probe ends, then photographs both themes and calls `check`. A skip or a failed
    // ASSERT leaves only this function, so a test calls it as its last step.
    void probe(const rtsp_testing::GStreamerOptions& options, model::Transport transport,
               const std::string& name) {
        rtsp_testing::GStreamerServer camera(options);
        if (camera.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
        auto opened = shots::open_gallery_window("Ondrel diagnosis", {1000.0F, 740.0F}, dir);
        ASSERT_TRUE(opened) << opened.error();
        window::NativeWindow& win = **opened;
        ecomp::add_font_catalog(win.ctx(), i18n::product_catalog_tables());
        cameras::FakeTextureStore textures;
        application::AppServices services;
        // Keeps the settings in the test's own folder, which TearDown removes, away from any the
        // user has.
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        // Captured by reference by the draw callback, so setting it in the loop below changes the
        // theme without a new application or probe.
        ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
        auto app = application::create_app(
            win.ctx(), std::nullopt,
            [&](gui::Ui& ui, const application::AppSnapshot& snap, application::ViewState& d) {
                ecomp::apply_theme(tokens, ui);
                ui.painter().rect_filled(ui.max_rect(), {}, tokens.background);
                std::vector<application::Action> actions;
                show_overview_workspace(ui, snap, d, actions);
                return actions;
            },
            textures, std::move(services));
        const auto build = [&](gui::Ui& ui) { app->update(ui); };
        const std::string url = camera.url();
        transaction::ProbeForm form;
        form.url = url;
        form.username = "user";
        form.password = "pa ss";
        form.timeout_ms = 4000;
        form.duration_secs = 2;
        form.transport = transport;
        (void)app->dispatch_action(
            application::actions::StartProbe{transaction::build_probe_config(form)}, win.ctx());
        // app->update is called only from these frames, so they must keep running while waiting.
        // The wait ends when probe_job is empty and gives up after 90 seconds, ample for a 2
        // second capture with a 4000 ms timeout.
        ASSERT_TRUE(gui::testing::frames_until(
            [&] { win.run_frame(build); }, [&] { return !app->probe_job; },
            gui::testing::FrameBudget::lasting(std::chrono::seconds(90)), "the end of the probe"));
        ASSERT_TRUE(app->session.source.is<model::ProbeSource::LiveRtsp>());
        // Nothing was clicked, so the application itself must have selected a message after the
        // probe.
        EXPECT_TRUE(app->view.selected_message);
        for (const bool dark : {true, false}) {
            tokens = dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
            for (int i = 0; i < 4; ++i) win.run_frame(build);
            const window::RgbaImage img = win.last_frame();
            shots::save_gallery_shot(img, name + (dark ? "_dark.png" : "_light.png"));
            const Shown s{app->session, app->diagnosis, {}, std::nullopt};
            expect_stripe(img, s, dark);
            EXPECT_TRUE(
                shots::colours_in(img).contains(rgb(analysis::analysis_palette(dark).amber)));
        }
        check(*app);
        // Ends the application while the window's context, the texture store and `tokens`, which
        // it refers to, still exist.
        app.reset();
    }
    // Runs while the application still holds the probe's session. A test sets it before calling
    // probe; left alone it checks nothing.
    std::function<void(const application::DiagnosticsApp&)> check =
        [](const application::DiagnosticsApp&) {};
};

TEST_F(ProbedWindow, TcpProbeOfAnH264StreamWithAudio) {
    rtsp_testing::GStreamerOptions o;
    o.codec = "h264";
    o.audio = "pcma";
    check = [](const application::DiagnosticsApp& app) {
        const ecomp::CatalogRef english{i18n::product_catalog_entries(),
                                        i18n::product_catalog_translations(),
                                        ecomp::LanguageId::English};
        EXPECT_EQ(transport_tile(app.session, english).value, "TCP");
        EXPECT_FALSE(app.session.access_units.empty());
    };
    probe(o, model::Transport::Tcp, "overview_probe_tcp");
}

TEST_F(ProbedWindow, AutoDualAgainstATcpOnlyServerShowsUdpBlocked) {
    rtsp_testing::GStreamerOptions o;
    o.codec = "h264";
    // With a server that takes TCP alone, AutoDual has to end on TCP and report the UDP leg as a
    // badge with a warning tone.
    o.tcp_only = true;
    check = [](const application::DiagnosticsApp& app) {
        ASSERT_TRUE(app.session.dual_transport);
        const KpiTile t = transport_tile(
            app.session, {i18n::product_catalog_entries(), i18n::product_catalog_translations(),
                          ecomp::LanguageId::English});
        EXPECT_EQ(t.value, "TCP");
        EXPECT_EQ(t.badge, "UDP Blocked");
        EXPECT_EQ(t.tone, ecomp::Tone::Warning);
    };
    probe(o, model::Transport::AutoDual, "overview_probe_dual");
}

}  // namespace
}  // namespace ondrel::overview
