// The GOP tab in a real window under Xvfb, written under the build's
// screenshot folder for looking at.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "gop_fixture.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/gop/gop_workspace.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::gop {
namespace {

namespace shots = window::testing;

// Each test runs against its own virtual display. SetUp either skips, which keeps the test body
// from running, or leaves a running server behind, so shoot can open a window without checking for
// a display.
struct Gallery : ::testing::Test {
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
    }

    // The draft as loading the session leaves it: the window of up to 128
    // frames from the start, the first damaged frame selected.
    static application::ViewState loaded_view(const model::StreamSession& session) {
        application::ViewState view;
        // A session of 300 units gives a window of 128, one of 40 gives 40, and an empty one still
        // gives 16.
        view.gop_window = std::clamp<std::uint64_t>(session.access_units.size(), 16, 128);
        const auto& units = session.access_units;
        const auto damaged = std::find_if(units.begin(), units.end(), [](const auto& f) {
            return f.local_loss || f.gop_corrupted;
        });
        // Stores the unit's index and not its position, since the two differ once indices have
        // gaps. With no damaged unit the selection stays as the ViewState began.
        if (damaged != units.end()) view.selected_frame = damaged->index;
        return view;
    }

    // Draws the tab over the whole window in one theme and checks that the
    // chart's background shows.
    void shoot(const std::string& file, const model::StreamSession& session,
               application::ViewState view, bool dark = true) {
        // The process id keeps test processes running side by side out of each other's folder.
        // Shots within one process share the name and take turns, each removing the folder at its
        // end.
        const auto dir = std::filesystem::temp_directory_path() /
                         ("ondrel-gop-gallery-" + std::to_string(::getpid()));
        auto opened = shots::open_gallery_window("Ondrel GOP workspace", {1280.0F, 800.0F}, dir);
        ASSERT_TRUE(opened) << opened.error();
        ecomp::add_font_catalog((*opened)->ctx(), i18n::product_catalog_tables());
        const ecomp::ThemeTokens tokens =
            dark ? ecomp::ThemeTokens::dark_preset() : ecomp::ThemeTokens::light_preset();
        const testing::SnapshotParts parts;
        for (int i = 0; i < 4; ++i) {
            (*opened)->run_frame([&](gui::Ui& ui) {
                ecomp::apply_theme(tokens, ui);
                ui.painter().rect_filled(ui.max_rect(), {}, tokens.background);
                const application::AppSnapshot snapshot = parts.of(session);
                // The tab edits its draft, so every pass starts from a new copy of view and the
                // last frame shows the state the test asked for. The actions are dropped, as
                // nothing here performs them.
                application::ViewState draft = view;
                std::vector<application::Action> actions;
                show_gop_workspace(ui, snapshot, draft, actions);
            });
        }
        const window::RgbaImage img = (*opened)->last_frame();
        shots::save_gallery_shot(img, file);
        // Finds the background filled in before the tab was drawn, in the colour of the chosen
        // theme. It shows that the frame reached the image; the layout itself is left to the eye.
        EXPECT_TRUE(shots::colours_in(img).contains(dark ? 0x0B0E13U : 0xF1F5F9U));
        // Closes the window while the folder it was opened with still exists.
        opened->reset();
        std::filesystem::remove_all(dir);
    }

    std::optional<shots::Xvfb> server;
};

TEST_F(Gallery, ExampleTraceWithItsLossCascade) {
    const model::StreamSession session = diagnosis::build_example_session();
    shoot("gop_example_trace.png", session, loaded_view(session));
}

TEST_F(Gallery, ZoomedWindowWithNavigation) {
    auto loss =
        capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-udp-loss.pcap");
    ASSERT_TRUE(loss) << loss.error();
    application::ViewState view = loaded_view(*loss);
    view.gop_window = 24;
    // Starting at 12 puts frames on both sides of the 24-frame window when the capture is long
    // enough. The minimum keeps the start from passing the unit count of a shorter one.
    view.gop_window_start = std::min<std::uint64_t>(12, loss->access_units.size());
    shoot("gop_zoomed_light.png", *loss, view, false);
}

TEST_F(Gallery, H265Session) {
    auto hevc = capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) +
                                             "/h265-tcp-interleaved.pcap");
    ASSERT_TRUE(hevc) << hevc.error();
    shoot("gop_h265.png", *hevc, loaded_view(*hevc));
}

}  // namespace
}  // namespace ondrel::gop
