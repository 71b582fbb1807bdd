// The smallest window under Xvfb: the scope's read-out at the plot's right
// end and the drop overlay's card for a long file name stay inside, as the
// photographs show.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/gui/shape.hpp"
#include "shell_window_fixture.hpp"
// Last: Xlib's macros.
#include "xdnd_source.hpp"

namespace ondrel::shell::testing {
namespace {

std::uint32_t rgb(gui::Color32 c) {
    return std::uint32_t{c.r} << 16U | std::uint32_t{c.g} << 8U | c.b;
}

// The largest difference of one channel between two pixels.
int apart(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (const unsigned shift : {0U, 8U, 16U}) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFFU) -
                                       static_cast<int>((b >> shift) & 0xFFU)));
    }
    return most;
}

// The rects and the text the last frame painted on the drop overlay's layer.
struct OverlayShapes {
    std::vector<gui::Rect> rects;  // the veil first, the card's outline last
    std::string text;
};
OverlayShapes overlay_shapes(window::NativeWindow& win) {
    const gui::ShapeLog& log = win.ctx().shape_log();
    OverlayShapes out;
    for (const gui::LayerShapes& layer : log.layers()) {
        if (layer.layer.id != gui::Id::from_text("ondrel-drop-overlay")) continue;
        for (const gui::ClippedShape& shape : layer.shapes) {
            if (const auto* r = std::get_if<gui::RectShape>(&shape.shape)) {
                out.rects.push_back(r->rect);
            } else if (const auto* t = std::get_if<gui::TextShape>(&shape.shape)) {
                out.text += log.text(t->text);
            }
        }
    }
    return out;
}

TEST_F(ShellWindow, ScopeReadoutAndALongDropNameStayInTheSmallestWindow) {
    window_size = {980.0F, 620.0F};
    open();
    app->settings.theme = settings::ThemePreference::Dark;
    frames(4);
    click("Example Trace");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Example trace loaded", 0) == 0; }))
        << "last status: " << status;
    app->active_tab = application::WorkspaceTab::Overview;
    frames(4);

    // The pointer over the scope's last sample, at the plot's right end (48
    // inside the block): the read-out's box, opaque in the raised surface
    // colour, ends 4 inside the plot; right of it only the chart shows.
    const std::optional<gui::Rect> block = rect_of("Bitrate, Jitter & Packet-Loss Oscilloscope");
    ASSERT_TRUE(block);
    const float plot_right = block->max.x - 48.0F;
    window::testing::push_move({plot_right - 1.0F, block->center().y});
    frames(4);
    const window::RgbaImage img = win->last_frame();
    shots::save_gallery_shot(img, "fit_scope_readout_right_edge.png");
    const std::uint32_t raised =
        rgb(product_tokens(settings::ThemePreference::Dark, gui::Theme::Dark).surface_raised);
    const auto row = static_cast<std::uint32_t>(block->min.y + 24.0F + 11.0F);
    std::optional<std::uint32_t> box_right;
    for (auto x = static_cast<std::uint32_t>(block->min.x); x < block->max.x; ++x) {
        if (pixel(img, x, row) == raised) box_right = x;
    }
    ASSERT_TRUE(box_right) << "no read-out box on row " << row;
    EXPECT_LE(*box_right, static_cast<std::uint32_t>(plot_right - 4.0F));
    EXPECT_GT(*box_right, static_cast<std::uint32_t>(plot_right - 12.0F));

    // A capture with the long name a camera's export gives it, dragged over
    // the window: the card keeps 16 inside the overlay, its edges visible.
    const std::string name =
        "2024-05-01T10-15-00_warehouse-loading-dock-camera-14-east-gate_rtsp-session-capture_"
        "full-handshake-and-media-with-digest-authentication.pcapng";
    XdndSource source("file:///tmp/" + name + "\r\n");
    ASSERT_TRUE(source.connected());
    const std::optional<Window> target = source.find_target();
    ASSERT_TRUE(target) << "no window says it takes drops";
    source.enter(*target);
    source.position(*target, 400, 300);
    ASSERT_TRUE(frames_until([&] {
        source.pump();
        return overlay_shapes(*win).text.find("authentication.pcapng") != std::string::npos;
    })) << "overlay: "
        << overlay_shapes(*win).text;
    frames(2);
    const OverlayShapes overlay = overlay_shapes(*win);
    EXPECT_NE(overlay.text.find("2024-05-01T10"), std::string::npos) << overlay.text;
    EXPECT_NE(overlay.text.find("\u2026"), std::string::npos) << overlay.text;
    ASSERT_GE(overlay.rects.size(), 2U);
    const gui::Rect veil = overlay.rects.front();
    const gui::Rect card = overlay.rects.back();
    EXPECT_GE(card.min.x, veil.min.x + 16.0F);
    EXPECT_LE(card.max.x, veil.max.x - 16.0F);
    const window::RgbaImage drag = win->last_frame();
    shots::save_gallery_shot(drag, "fit_drop_overlay_long_name.png");
    // In the card's top padding and just beside it: the card's fill (what
    // lies under it shows a little) differs from the veil on either side.
    const auto at = [&](float x) {
        return pixel(drag, static_cast<std::uint32_t>(x),
                     static_cast<std::uint32_t>(card.min.y + 5.0F));
    };
    EXPECT_LE(apart(at(card.min.x + 6.0F), at(card.max.x - 7.0F)), 12);
    EXPECT_GT(apart(at(card.min.x + 6.0F), at(card.min.x - 6.0F)), 12);
    EXPECT_GT(apart(at(card.max.x - 7.0F), at(card.max.x + 5.0F)), 12);

    source.leave(*target);
    EXPECT_TRUE(frames_until([&] {
        source.pump();
        return overlay_shapes(*win).text.empty();
    }));
}

}  // namespace
}  // namespace ondrel::shell::testing
