// Keys that come faster than frames: a press and its release, several keys,
// or characters and keys mixed, all between two frames, as a quick typist,
// a remote desktop or xdotool sends them. Each press reaches the widgets
// once, in order, with the modifiers it was pressed with.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ondrel/gui/text_edit.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

using testing::Harness;

constexpr Modifiers kCtrl{false, true, false, false};

// Types `text` as a keyboard does: each letter's key goes down, its
// character arrives, the key comes up.
void type(Harness& h, std::string_view text) {
    for (const char c : text) {
        const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
        const Key key = letter
                            ? static_cast<Key>(static_cast<int>(Key::A) + (std::tolower(c) - 'a'))
                            : Key::None;
        if (letter) h.key_down(key);
        h.text(std::string(1, c));
        if (letter) h.key_up(key);
    }
}

struct Fields {
    Harness h;
    std::string url = "rtsp://cam/old";
    std::string other;
    Response r;
    Response second;
    int submits = 0;

    void build(Ui& ui) {
        TextEditOptions o;
        o.desired_width = 300.0F;
        r = ui.text_edit_singleline(url, o, Id::from_text("url"));
        if (r.lost_focus && ui.ctx().input().key_pressed(Key::Enter)) ++submits;
        second = ui.text_edit_singleline(other, o, Id::from_text("other"));
    }
    void frame() {
        h.frame([this](Ui& ui) { build(ui); });
    }
    // The frames the window would draw until the input is used up.
    int drain() {
        return h.frames_on_own([this](Ui& ui) { build(ui); }, 30);
    }
    // The field gets the keyboard as from a dialog that opens on it.
    void focus() {
        h.ctx.request_focus(Id::from_text("url"));
        frame();
        frame();
        ASSERT_TRUE(r.has_focus);
    }
};

TEST(KeyQueue, EveryPressBetweenTwoFramesEditsTheFieldInOrder) {
    struct Case {
        const char* name;
        void (*burst)(Harness&);
        const char* expected;
    };
    const Case cases[] = {
        {"Ctrl+A held only with its key, then a new text",
         [](Harness& h) {
             h.key(Key::A, kCtrl);
             type(h, "rtsp://digest");
         },
         "rtsp://digest"},
        {"End and two BackSpaces",
         [](Harness& h) {
             h.key(Key::End);
             h.key(Key::Backspace);
             h.key(Key::Backspace);
         },
         "rtsp://cam/o"},
        {"Home, then characters",
         [](Harness& h) {
             h.key(Key::Home);
             type(h, "x");
         },
         "xrtsp://cam/old"},
        {"characters, BackSpace, characters",
         [](Harness& h) {
             type(h, "ab");
             h.key(Key::Backspace);
             type(h, "c");
         },
         "rtsp://cam/oldac"},
        {"Ctrl+A, BackSpace, then characters",
         [](Harness& h) {
             h.key(Key::A, kCtrl);
             h.key(Key::Backspace);
             type(h, "n");
         },
         "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields f;
        f.focus();
        f.h.key(Key::End);
        f.frame();
        c.burst(f.h);
        f.frame();
        EXPECT_LT(f.drain(), 30);
        EXPECT_EQ(f.url, c.expected);
        EXPECT_TRUE(f.r.has_focus);
    }
}

TEST(KeyQueue, EnterAfterQuickTypingSubmitsOnce) {
    Fields f;
    f.focus();
    f.h.key(Key::End);
    type(f.h, "x");
    f.h.key(Key::Enter);
    f.frame();
    (void)f.drain();
    EXPECT_EQ(f.url, "rtsp://cam/oldx");
    EXPECT_EQ(f.submits, 1);
    EXPECT_FALSE(f.r.has_focus);
}

TEST(KeyQueue, APressOfAKeyStillDownAtTheFrameStartIsAPress) {
    Fields f;
    f.focus();
    f.h.key(Key::End);
    f.frame();
    f.h.key_down(Key::Backspace);
    f.frame();
    // Up and down again before the next frame.
    f.h.key_up(Key::Backspace);
    f.h.key_down(Key::Backspace);
    f.frame();
    f.h.key_up(Key::Backspace);
    f.frame();
    (void)f.drain();
    EXPECT_EQ(f.url, "rtsp://cam/o");
}

TEST(KeyQueue, TypingAfterTabGoesToTheNextField) {
    Fields f;
    f.focus();
    f.h.key(Key::Tab);
    type(f.h, "abc");
    f.frame();
    (void)f.drain();
    EXPECT_TRUE(f.second.has_focus);
    EXPECT_EQ(f.other, "abc");
    EXPECT_EQ(f.url, "rtsp://cam/old");
}

// A Tab from a widget that is not a text field moves the focus at the end of
// its frame: the characters typed after it go to the field it lands on.
TEST(KeyQueue, TypingAfterATabFromAButtonGoesToTheFieldItFocuses) {
    Harness h;
    std::string url;
    Response field;
    const auto build = [&](Ui& ui) {
        (void)ui.button("Open");
        TextEditOptions o;
        o.desired_width = 300.0F;
        field = ui.text_edit_singleline(url, o, Id::from_text("url"));
    };
    h.settle(build);
    ASSERT_FALSE(h.ctx.focus_order().empty());
    h.ctx.request_focus(h.ctx.focus_order().front());
    h.frame(build);
    h.key(Key::Tab);
    type(h, "rtsp://cam/a");
    h.frame(build);
    EXPECT_LT(h.frames_on_own(build, 30), 30);
    EXPECT_TRUE(field.has_focus);
    EXPECT_EQ(url, "rtsp://cam/a");
}

TEST(KeyQueue, CtrlAThenCtrlCCopiesTheWholeText) {
    Fields f;
    f.focus();
    f.h.key(Key::A, kCtrl);
    f.h.key(Key::C, kCtrl);
    std::string copied = f.h.frame([&](Ui& ui) { f.build(ui); }).copied_text;
    const auto& scheduler = f.h.ctx.repaint_scheduler();
    for (int i = 0; i < 30 && scheduler->take_if_due(RepaintScheduler::Clock::now()); ++i) {
        const std::string out = f.h.frame([&](Ui& ui) { f.build(ui); }).copied_text;
        if (!out.empty()) copied = out;
    }
    EXPECT_EQ(copied, "rtsp://cam/old");
}

// Frames slower than the key repeat, as on a loaded machine: the repeats that
// pile up between two frames are not kept, so the held key ends with its
// release instead of running on through a backlog.
TEST(KeyQueue, AHeldKeyStopsWhenReleasedAtASlowFrameRate) {
    Fields f;
    f.url = std::string(60, 'x');
    f.focus();
    f.h.key(Key::End);
    f.frame();
    const auto slow_frame = [&f] {
        f.h.time += 0.25;
        f.frame();
    };
    const auto repeats = [&f](int n) {
        for (int i = 0; i < n; ++i)
            f.h.pending.emplace_back(KeyEvent{Key::Backspace, true, true, {}});
    };
    f.h.key_down(Key::Backspace);
    slow_frame();
    constexpr int kHeldFrames = 8;
    for (int i = 0; i < kHeldFrames; ++i) {
        repeats(6);
        slow_frame();
    }
    repeats(3);
    f.h.key_up(Key::Backspace);
    slow_frame();
    const std::size_t at_release = f.url.size();
    EXPECT_LT(f.drain(), 30);
    EXPECT_EQ(f.url.size(), at_release) << "deleted on after the release";
    // The press, one repeat a frame while held, and the one that waited.
    EXPECT_GE(60 - f.url.size(), std::size_t{kHeldFrames + 1});
    EXPECT_LE(60 - f.url.size(), std::size_t{kHeldFrames + 2});
}

// Without a text editor in the way a press may still move the focus (Tab,
// or Enter on a button that opens a dialog): each reaches the widgets in a
// frame of its own, in order, and none is lost.
TEST(KeyQueue, WithoutAnEditorEachPressComesInAFrameOfItsOwn) {
    Harness h;
    std::vector<std::size_t> escapes;
    const auto build = [&](Ui& ui) {
        escapes.push_back(ui.ctx().input().count_and_consume_key(Modifiers::none(), Key::Escape));
    };
    h.key(Key::Escape);
    h.key(Key::Escape);
    h.frame(build);
    EXPECT_LT(h.frames_on_own(build, 30), 30);
    EXPECT_EQ(escapes, (std::vector<std::size_t>{1, 1}));
}

}  // namespace
}  // namespace ondrel::gui
