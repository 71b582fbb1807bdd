// The charts in a real window under Xvfb, dark theme on the left and light on
// the right, written under the build's screenshot folder for looking at.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/analysis/gop_chart.hpp"
#include "ondrel/analysis/ladder.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/analysis/scope_chart.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::analysis {
namespace {

namespace shots = window::testing;

// The gallery's frame around each chart: body draws into the card's own Ui, not the page's, and so
// lays itself out inside the card.
void in_card(gui::Ui& ui, float min_height, const std::function<void(gui::Ui&)>& body) {
    ecomp::CardOptions o;
    o.bordered = true;
    o.size = ecomp::CardSize::Compact;
    o.corner_radius = 10;
    o.min_height = min_height;
    (void)ecomp::show_card(ui, o, {}, [&](gui::Ui& c) { body(c); });
}

// One themed half: the page background, then the cards.
void half(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
          const std::function<void(gui::Ui&)>& cards) {
    (void)ecomp::show_with_scoped_theme(ui, tokens, [&](gui::Ui& p) {
        p.painter().rect_filled(p.max_rect(), {}, tokens.background);
        p.set_item_spacing({10.0F, 10.0F});
        cards(p);
    });
}

struct Gallery : ::testing::Test {
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps gtest from running the test's body, so shoot
        // can count on a running server.
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
    }
    void shoot(const std::string& file, gui::Vec2 size,
               const std::function<void(gui::Ui&)>& cards) {
        // The process id keeps runs at the same time out of each other's folder.
        const auto dir = std::filesystem::temp_directory_path() /
                         ("ondrel-analysis-" + std::to_string(::getpid()));
        auto opened = shots::open_gallery_window("Ondrel analysis charts", size, dir);
        // ASSERT leaves just shoot, not the test that called it; both tests call shoot last, so
        // nothing runs on without a window.
        ASSERT_TRUE(opened) << opened.error();
        shots::run_themed_halves(
            **opened, [&](gui::Ui& c, const ecomp::ThemeTokens& k) { half(c, k, cards); });
        const window::RgbaImage img = (*opened)->last_frame();
        // Saved before the colours are checked, so a failed check still leaves a picture to look
        // at.
        shots::save_gallery_shot(img, file);
        // Both halves show their chart background.
        const auto colours = shots::colours_in(img);
        // Exact RGB values: the near-black of the dark half, then the near-white of the light one.
        EXPECT_TRUE(colours.contains(0x0B0E13U));
        EXPECT_TRUE(colours.contains(0xF1F5F9U));
        // The window goes first, then the folder it was opened with.
        opened->reset();
        std::filesystem::remove_all(dir);
    }
    // Optional because it must not start before have_xvfb has said yes. As a fixture member it
    // outlives the window, which is local to shoot.
    std::optional<shots::Xvfb> server;
};

TEST_F(Gallery, ExampleTraceScopeLadderAndGop) {
    const model::StreamSession session = diagnosis::build_example_session();
    const std::optional<std::string> selected = "rtsp-6";
    shoot("analysis_charts.png", {1280.0F, 720.0F}, [&](gui::Ui& p) {
        in_card(p, 200.0F, [&](gui::Ui& c) { show_scope_card(c, testing::texts(), session); });
        in_card(p, 378.0F, [&](gui::Ui& c) {
            (void)show_ladder_card(c, testing::texts(), session, selected);
        });
        // Selects frame index 25 and shows the whole list from 0, in a chart 100 points high.
        in_card(p, 0.0F, [&](gui::Ui& c) {
            (void)paint_gop_chart(c, testing::texts(), session.access_units, 25, 0,
                                  session.access_units.size(), 100.0F);
        });
    });
}

TEST_F(Gallery, CapturedLossAndDigestHandshake) {
    const std::string dir = ONDREL_CAPTURES_DIR;
    auto loss = capture::import_capture_file(dir + "/h264-udp-loss.pcap");
    auto digest = capture::import_capture_file(dir + "/h264-digest-auth.pcap");
    // Both imports are checked before the window opens, since the callback dereferences them.
    ASSERT_TRUE(loss) << loss.error();
    ASSERT_TRUE(digest) << digest.error();
    // One picture from two captures: the GOP chart and the scope card show the one with loss, the
    // ladder shows the digest one.
    shoot("analysis_capture_charts.png", {1280.0F, 720.0F}, [&](gui::Ui& p) {
        in_card(p, 0.0F, [&](gui::Ui& c) {
            (void)paint_gop_chart(c, testing::texts(), loss->access_units, std::nullopt, 0,
                                  loss->access_units.size(), 160.0F);
        });
        in_card(p, 0.0F, [&](gui::Ui& c) { show_scope_card(c, testing::texts(), *loss); });
        in_card(p, 0.0F, [&](gui::Ui& c) {
            (void)show_ladder_card(c, testing::texts(), *digest, std::nullopt);
        });
    });
}

}  // namespace
}  // namespace ondrel::analysis
