/*
 * Drives a search field with simulated pointer, key and input-method events and checks its text,
 * response, focus, accessibility entries and drawn shapes. Input is queued on the harness and
 * takes effect when the next frame builds the field, so the tests alternate events and frames and
 * read the state that the last frame left. The fixture builds the field in a child box at the
 * origin, which lets the expectations name positions in absolute numbers.
 */
#include "ondrel/ecomp/search_field.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Id;
using gui::Key;
using gui::Rect;
using gui::Ui;
using gui::testing::Harness;

bool mentions(const std::vector<std::string>& lines, std::string_view what) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

// o.text points at this object's own text, so a copy would go on editing the string of the Search
// it was copied from.
struct Search {
    Harness h;
    std::string text;
    SearchFieldOptions o;
    SearchFieldResponse r;
    bool disabled = false;
    float ui_width = 800.0F;
    ThemeTokens tokens = ThemeTokens::dark_preset();

    Search() {
        o.id = Id::from_text("filter");
        o.text = &text;
        o.placeholder = "Search packets";
        o.clear_label = "Clear search";
        apply_theme_to_ctx(tokens, h.ctx);
    }
    // Repeats the id path that build() creates: the root, the child's salt, then the field's id.
    // If the salt changes in one place alone, lookups of the editor and the clear button find
    // nothing.
    [[nodiscard]] Id base() const {
        return Id::from_text("root").with(Id::from_text("box")).with(o.id);
    }
    [[nodiscard]] Id input() const { return base().with("input"); }
    void build(Ui& ui) {
        gui::UiBuilder b;
        b.id_salt = Id::from_text("box");
        b.max_rect = Rect{{0, 0}, {ui_width, 600}};
        b.disabled = disabled;
        ui.child(std::move(b), [&](Ui& inner) { r = search_field(inner, o); });
    }
    gui::FrameOutput frame() {
        return h.frame([this](Ui& ui) { build(ui); });
    }
    // r gets its rectangle from a frame, so one has to run before the click can aim at the centre.
    void focus() {
        frame();
        h.click(r.response.rect.center());
        frame();
        frame();
    }
    [[nodiscard]] bool focused() const { return h.ctx.has_focus(input()); }
    [[nodiscard]] std::vector<std::string> shapes() const { return h.ctx.shape_log().describe(); }
};

TEST(SearchField, EscapeByStateOfTheField) {
    enum class Extra { None, Press, Tab };
    struct Case {
        const char* name;
        std::string text;
        bool composing;
        Extra extra;
        bool disabled;
        std::string want_text;
        std::optional<bool> want_focus;  // absent: not the field's business
        bool want_cleared;
    };
    const std::vector<Case> cases = {
        {"text: cleared, focus kept", "cam", false, Extra::None, false, "", true, true},
        {"empty: focus given up", "", false, Extra::None, false, "", false, false},
        {"composing: nothing", "cam", true, Extra::None, false, "cam", true, false},
        {"composing on empty: focus kept", "", true, Extra::None, false, "", true, false},
        // The Escape waits for the frame after the press, where the field
        // the press kept focused clears itself.
        {"pointer press in the pass", "cam", false, Extra::Press, false, "", true, false},
        {"Tab in the pass", "cam", false, Extra::Tab, false, "cam", std::nullopt, false},
        {"disabled", "cam", false, Extra::None, true, "cam", false, false},
    };
    for (const Case& c : cases) {
        Search s;
        s.text = c.text;
        s.focus();
        ASSERT_TRUE(s.focused()) << c.name;
        // The pre-edit gets a frame of its own, so the composition is already under way when
        // Escape arrives.
        if (c.composing) {
            s.h.preedit("摄像");
            s.frame();
        }
        // Disabling waits until after focus(), because the assertion above needs a focused field;
        // the frame then builds it disabled before Escape is sent.
        s.disabled = c.disabled;
        s.frame();
        // Queued ahead of Escape with no frame between, so both events fall into the same pass,
        // the press or Tab first.
        if (c.extra == Extra::Press) s.h.press(s.r.response.rect.center());
        if (c.extra == Extra::Tab) s.h.key(Key::Tab);
        s.h.key(Key::Escape);
        s.frame();
        if (c.extra == Extra::Press) s.h.release(s.r.response.rect.center());
        // The next frame overwrites r, so these are saved first. For the pointer press both are
        // false although the text ends up empty: the clearing comes one frame later.
        const bool cleared = s.r.cleared;
        const bool changed = s.r.response.changed;
        s.frame();
        EXPECT_EQ(s.text, c.want_text) << c.name;
        EXPECT_EQ(cleared, c.want_cleared) << c.name;
        EXPECT_EQ(changed, c.want_cleared) << c.name;
        if (c.want_focus) {
            EXPECT_EQ(s.focused(), *c.want_focus) << c.name;
        }
    }
}

// The first Escape empties "rtcp" and keeps the focus, so the second meets an empty field: the
// focus goes and nothing is reported as cleared.
TEST(SearchField, SecondEscapeLetsGoWithoutClearing) {
    Search s;
    s.text = "rtcp";
    s.focus();
    s.h.key(Key::Escape);
    s.frame();
    EXPECT_TRUE(s.r.cleared);
    s.h.key(Key::Escape);
    s.frame();
    s.frame();
    EXPECT_FALSE(s.r.cleared);
    EXPECT_FALSE(s.focused());
}

TEST(SearchField, UndoBringsTheTextBackAfterEscapeAndAfterTheButton) {
    for (const bool by_button : {false, true}) {
        Search s;
        s.focus();
        s.h.text("ssrc");
        s.frame();
        s.frame();
        ASSERT_EQ(s.text, "ssrc");
        if (by_button) {
            const auto* clear = s.h.ctx.accessibility().find(s.base().with("clear"));
            ASSERT_NE(clear, nullptr);
            EXPECT_EQ(s.h.ctx.tooltip(clear->id), std::optional<std::string_view>("Clear search"));
            s.h.click(clear->rect.center());
        } else {
            s.h.key(Key::Escape);
        }
        s.frame();
        EXPECT_TRUE(s.r.cleared) << by_button;
        EXPECT_TRUE(s.r.response.changed) << by_button;
        EXPECT_EQ(s.text, "") << by_button;
        // The clearing is told to accessibility for a single frame, as one entry with the text
        // before and after; the next frame's list is empty.
        const auto& acc = s.h.ctx.accessibility();
        ASSERT_EQ(acc.text_changes().size(), 1U) << by_button;
        const gui::TextChange& told = acc.text_changes()[0];
        EXPECT_EQ(told.id, s.input());
        EXPECT_TRUE(told.enabled);
        EXPECT_EQ(acc.text(told.previous), "ssrc");
        EXPECT_EQ(acc.text(told.current), "");
        EXPECT_EQ(acc.text(told.hint), "Search packets");
        s.frame();
        EXPECT_TRUE(acc.text_changes().empty()) << by_button;
        s.frame();
        EXPECT_TRUE(s.focused()) << by_button;
        // Undo goes to the focused editor, hence the focus check before it. The clearing is one
        // undo step: a single Ctrl+Z restores "ssrc" whole.
        s.h.modifiers.ctrl = true;
        s.h.key(Key::Z, s.h.modifiers);
        s.frame();
        s.h.modifiers = {};
        EXPECT_EQ(s.text, "ssrc") << by_button;
    }
}

TEST(SearchField, WidthThresholds) {
    struct Case {
        float ui_width;
        std::optional<float> request;
        std::string text;
        float want_width;
        bool lead;
        bool clear;
        bool chip;
    };
    // A requested width is raised to 72 but kept within the Ui: 30 becomes 72 in a Ui of 500 and
    // 50 in one of 50. With text, 50 points show neither icon nor clear button, 60 the button
    // alone, 72 both. The hint chip is there at 96 but not at 95, and a text puts the clear button
    // in its place.
    const std::vector<Case> cases = {
        {500, 30.0F, "", 72, true, false, false},        {50, 30.0F, "x", 50, false, false, false},
        {60, std::nullopt, "x", 60, false, true, false}, {100, 64.0F, "x", 72, true, true, false},
        {100, 95.0F, "", 95, true, false, false},        {500, 96.0F, "", 96, true, false, true},
        {500, 96.0F, "x", 96, true, true, false},
    };
    for (const Case& c : cases) {
        Search s;
        s.ui_width = c.ui_width;
        s.o.width = c.request;
        s.o.shortcut_hint = "Ctrl+K";
        s.text = c.text;
        s.frame();
        s.frame();
        const auto lines = s.shapes();
        const std::string name = std::to_string(c.ui_width) + "/" + c.text;
        const auto* edit = s.h.ctx.accessibility().find(s.input());
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_TRUE(mentions(
            lines, "rect (0,0)-(" + std::to_string(static_cast<int>(c.want_width)) + ",28)"))
            << name;
        EXPECT_EQ(edit->rect.min.x, c.lead ? 24.0F : 4.0F) << name;
        EXPECT_EQ(s.h.ctx.accessibility().find(s.base().with("clear")) != nullptr, c.clear) << name;
        EXPECT_EQ(mentions(lines, "\"Ctrl+K\""), c.chip) << name;
    }
}

TEST(SearchField, FocusedFrameAndHintChip) {
    Search s;
    s.o.shortcut_hint = "/";
    s.frame();
    s.frame();
    // Unfocused: no halo, 1-point border in mix(fill, border, 0.45), the chip.
    auto lines = s.shapes();
    EXPECT_FALSE(mentions(lines, "outside"));
    EXPECT_TRUE(mentions(lines, "fill=#00000000 stroke=1 #1d2029ff inside"));
    EXPECT_TRUE(mentions(lines, "\"/\""));
    s.h.click({100, 14});
    s.frame();
    // Lets the focus animation run to its end, since the colours and widths below are the settled
    // ones.
    for (int i = 0; i < 12; ++i) s.frame();
    lines = s.shapes();
    // Settled focus: halo at 38, border 1.5 in the accent, no chip.
    // mix(#1D2029, accent, 1) = #4F5DF0 at alpha 38, premultiplied.
    EXPECT_TRUE(mentions(lines, "stroke=3 #0c0e2426 outside"));
    EXPECT_TRUE(mentions(lines, "stroke=1.5 #4f5df0ff inside"));
    EXPECT_FALSE(mentions(lines, "\"/\""));
}

TEST(SearchField, PreeditFromTheInputFrameIsShownAndMarksComposition) {
    Search s;
    s.focus();
    // Characters the toolkit's own fonts have: no kit fonts here.
    s.h.preedit("kaméra");
    s.frame();
    EXPECT_TRUE(mentions(s.shapes(), "kaméra"));
    // The composition flag is kept in the context under an id derived from the editor's. Once
    // composition ends it reads false rather than being absent.
    EXPECT_EQ(s.h.ctx.get_temp<bool>(s.input().with("ime-composition")), std::optional<bool>(true));
    // An empty pre-edit ends the composition: the next Escape acts again.
    s.h.preedit("");
    s.frame();
    EXPECT_EQ(s.h.ctx.get_temp<bool>(s.input().with("ime-composition")),
              std::optional<bool>(false));
    EXPECT_FALSE(mentions(s.shapes(), "摄像头"));
}

}  // namespace
}  // namespace ondrel::ecomp
