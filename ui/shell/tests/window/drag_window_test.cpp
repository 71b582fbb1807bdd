// A file dragged over the window by another program on X11, with the real
// application: the drop overlay names the file while the drag hovers, goes
// when the drag leaves, and a drop opens the capture as before.
#include <string>

#include "ondrel/gui/shape.hpp"
#include "ondrel/test_support/fake_portal.hpp"
#include "shell_window_fixture.hpp"
// Last: Xlib's macros.
#include "xdnd_source.hpp"

namespace ondrel::shell::testing {
namespace {

// The texts the last frame painted on the drop overlay's layer, one after another.
std::string overlay_text(window::NativeWindow& win) {
    const gui::ShapeLog& log = win.ctx().shape_log();
    std::string text;
    for (const gui::LayerShapes& layer : log.layers()) {
        if (layer.layer.id != gui::Id::from_text("ondrel-drop-overlay")) continue;
        for (const gui::ClippedShape& shape : layer.shapes) {
            if (const auto* t = std::get_if<gui::TextShape>(&shape.shape)) {
                text += log.text(t->text);
            }
        }
    }
    return text;
}

TEST_F(ShellWindow, ADraggedFileIsNamedOnTheOverlayUntilItLeavesOrIsDropped) {
    open();
    app->view.show_startup = false;
    frames(3);
    const std::string capture = std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-interleaved.pcap";
    // No comment lines: SDL's own drop reading takes them for files.
    XdndSource source(test_support::file_uri(capture) + "\r\nfile:///tmp/second%20file.pcap\r\n");
    ASSERT_TRUE(source.connected());
    const std::optional<Window> target = source.find_target();
    ASSERT_TRUE(target) << "no window says it takes drops";

    const std::string expected = "Drop h264-tcp-interleaved.pcap to inspect PCAP or .odsession";
    // Frames while the source answers, until the overlay reads `want`.
    const auto frames_until_overlay = [&](const std::string& want) {
        return frames_until([&] {
            source.pump();
            return overlay_text(*win) == want;
        });
    };

    source.enter(*target);
    source.position(*target, 400, 300);
    ASSERT_TRUE(frames_until_overlay(expected)) << "overlay: " << overlay_text(*win);
    EXPECT_TRUE(source.accepted);
    EXPECT_EQ(source.list_requests, 1);
    shots::save_gallery_shot(win->last_frame(), "shell_window_drag_over.png");

    // The source keeps moving and the window keeps answering; the list is
    // asked for once a drag.
    const int statuses = source.statuses;
    for (int i = 0; i < 3; ++i) {
        source.position(*target, 420 + 10 * i, 320);
        frames(2);
    }
    ASSERT_TRUE(frames_until([&] {
        source.pump();
        return source.statuses >= statuses + 3;
    }));
    EXPECT_EQ(source.list_requests, 1);
    EXPECT_EQ(overlay_text(*win), expected);

    source.leave(*target);
    ASSERT_TRUE(frames_until_overlay(""));
    EXPECT_FALSE(source.finished);
    EXPECT_TRUE(std::holds_alternative<model::ProbeSource::Empty>(app->session.source.value));
    shots::save_gallery_shot(win->last_frame(), "shell_window_drag_left.png");

    // A second drag, dropped this time.
    source.enter(*target);
    source.position(*target, 400, 300);
    ASSERT_TRUE(frames_until_overlay(expected));
    source.drop(*target);
    ASSERT_TRUE(frames_until([&] {
        source.pump();
        return status.starts_with("Diagnosis complete");
    })) << "last status: "
        << status;
    EXPECT_EQ(overlay_text(*win), "");
    EXPECT_TRUE(source.finished);
    const auto* opened = std::get_if<model::ProbeSource::PacketCapture>(&app->session.source.value);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->file_name, "h264-tcp-interleaved.pcap");
}

}  // namespace
}  // namespace ondrel::shell::testing
