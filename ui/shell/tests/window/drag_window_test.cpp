// A file dragged over the window by another program on X11, with the real
// application: the drop overlay names the file while the drag hovers, goes
// when the drag leaves, and a drop opens the capture as before. A source that
// vanishes mid-drag, or answers a drag that has ended, changes nothing.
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

const std::string kDropCapture = "Drop h264-tcp-interleaved.pcap to inspect PCAP or .odsession";

std::string capture_uri() {
    return test_support::file_uri(std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-interleaved.pcap");
}

// Frames while the source answers, until the overlay reads `want`.
::testing::AssertionResult overlay_reads(ShellWindow& t, XdndSource& source,
                                         const std::string& want) {
    ::testing::AssertionResult reads = t.frames_until([&] {
        source.pump();
        return overlay_text(*t.win) == want;
    });
    if (!reads) reads << "; the overlay reads \"" << overlay_text(*t.win) << '"';
    return reads;
}

// Drops the hovering capture: the window opens it and tells the source.
void drop_opens_capture(ShellWindow& t, XdndSource& source, Window target) {
    source.drop(target);
    ASSERT_TRUE(t.frames_until([&] {
        source.pump();
        return t.status.starts_with("Diagnosis complete");
    })) << "last status: "
        << t.status;
    EXPECT_EQ(overlay_text(*t.win), "");
    EXPECT_TRUE(source.finished);
    const auto* opened =
        std::get_if<model::ProbeSource::PacketCapture>(&t.app->session.source.value);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->file_name, "h264-tcp-interleaved.pcap");
}

TEST_F(ShellWindow, ADraggedFileIsNamedOnTheOverlayUntilItLeavesOrIsDropped) {
    open();
    app->view.show_startup = false;
    frames(3);
    // No comment lines: SDL's own drop reading takes them for files.
    XdndSource source(capture_uri() + "\r\nfile:///tmp/second%20file.pcap\r\n");
    ASSERT_TRUE(source.connected());
    const std::optional<Window> target = source.find_target();
    ASSERT_TRUE(target) << "no window says it takes drops";

    source.enter(*target);
    source.position(*target, 400, 300);
    ASSERT_TRUE(overlay_reads(*this, source, kDropCapture));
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
    EXPECT_EQ(overlay_text(*win), kDropCapture);

    source.leave(*target);
    ASSERT_TRUE(overlay_reads(*this, source, ""));
    EXPECT_FALSE(source.finished);
    EXPECT_TRUE(std::holds_alternative<model::ProbeSource::Empty>(app->session.source.value));
    shots::save_gallery_shot(win->last_frame(), "shell_window_drag_left.png");

    // A second drag, dropped this time.
    source.enter(*target);
    source.position(*target, 400, 300);
    ASSERT_TRUE(overlay_reads(*this, source, kDropCapture));
    drop_opens_capture(*this, source, *target);
}

// A source that has gone before the window reads it: its window is destroyed,
// and what it sent names it still. Reading its type list or answering it
// would otherwise end the program on an X error ("BadWindow").
TEST_F(ShellWindow, DragSourcesThatVanishAreIgnoredAndTheNextDragOpensItsFile) {
    open();
    app->view.show_startup = false;
    frames(3);
    const struct {
        const char* name;
        void (*drag)(XdndSource&, Window);
    } vanishing[] = {
        // The window reads the source's type list.
        {"announces its types", [](XdndSource& s, Window t) { s.enter_with_type_list(t); }},
        // The window answers each position and asks for the file list.
        {"moves over the window",
         [](XdndSource& s, Window t) {
             s.enter(t);
             s.position(t, 400, 300);
         }},
        // The window tells the source that the drop is done.
        {"drops",
         [](XdndSource& s, Window t) {
             s.enter_with_type_list(t);
             s.position(t, 400, 300);
             s.drop(t);
         }},
    };
    for (int round = 0; round < 20; ++round) {
        for (const auto& v : vanishing) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ": a source that " << v.name);
            XdndSource source("file:///tmp/gone.pcap\r\n");
            ASSERT_TRUE(source.connected());
            const std::optional<Window> target = source.find_target();
            ASSERT_TRUE(target) << "no window says it takes drops";
            source.vanish();
            v.drag(source, *target);
            frames(2);
            EXPECT_EQ(overlay_text(*win), "");
        }
    }

    // The program lives, and a real drag shows its overlay and opens on drop.
    XdndSource source(capture_uri() + "\r\n");
    ASSERT_TRUE(source.connected());
    const std::optional<Window> target = source.find_target();
    ASSERT_TRUE(target);
    source.enter_with_type_list(*target);
    source.position(*target, 400, 300);
    ASSERT_TRUE(overlay_reads(*this, source, kDropCapture));
    EXPECT_TRUE(source.accepted);
    drop_opens_capture(*this, source, *target);
}

// The first drag's source answers only once a second drag hovers and has been
// answered: the late answer names the first drag's files, never shown.
TEST_F(ShellWindow, AnAnswerToAnEndedDragNeverNamesItsFilesOnTheNext) {
    open();
    app->view.show_startup = false;
    frames(3);
    XdndSource first("file:///tmp/earlier%20drag.pcap\r\n");
    ASSERT_TRUE(first.connected());
    const std::optional<Window> target = first.find_target();
    ASSERT_TRUE(target);
    first.hold_requests = true;
    first.enter(*target);
    first.position(*target, 400, 300);
    ASSERT_TRUE(frames_until([&] {
        first.pump();
        return first.held() == 1;
    })) << "the window never asked for the first drag's files";
    first.leave(*target);
    frames(2);

    // Takes the drag selection over from the first.
    XdndSource second(capture_uri() + "\r\n");
    second.enter(*target);
    second.position(*target, 400, 300);
    ASSERT_TRUE(overlay_reads(*this, second, kDropCapture));

    first.answer_held();
    // A position sent after the late answer: once the window has answered
    // it, it has read the late answer too.
    const int statuses = second.statuses;
    second.position(*target, 410, 300);
    ASSERT_TRUE(frames_until([&] {
        second.pump();
        return second.statuses > statuses;
    }));
    frames(2);
    EXPECT_EQ(overlay_text(*win), kDropCapture);
    second.leave(*target);
    ASSERT_TRUE(overlay_reads(*this, second, ""));
}

}  // namespace
}  // namespace ondrel::shell::testing
