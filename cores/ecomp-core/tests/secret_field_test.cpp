/*
 * Checks a secret field from the outside: the shapes it draws, its accessibility nodes and
 * tooltips, the text it offers for copying, and what the toolkit's edit state retains. The fixture
 * keeps the harness, the caller's string and the options, and each frame rebuilds the field from
 * them and stores the new response. Input queued on the harness is seen by the frame that follows.
 * Icons are recognised by painting the same icon alone and looking for its lines in the field's
 * shape log.
 */
#include "ondrel/ecomp/secret_field.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/text_edit.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using gui::Id;
using gui::Key;
using gui::Rect;
using gui::Ui;
using gui::testing::Harness;

using Kind = FieldValidation::Kind;

// The lines paint_icon leaves in a shape log, to find an icon among others.
std::vector<std::string> icon_lines(IconId icon, Rect rect, Color32 colour) {
    // A harness of its own keeps other shapes out of the log. The lines carry position and colour,
    // so a match needs the same rectangle and colour the field uses, not just the same icon.
    Harness h;
    h.frame([&](Ui& ui) {
        gui::Painter p = ui.painter();
        paint_icon(icon, p, rect, colour);
    });
    return h.ctx.shape_log().describe();
}

// The lines must follow one another in the same order. An empty run counts as not found, because
// std::search reports an empty pattern as a match and an icon that drew nothing would then pass.
bool contains_run(const std::vector<std::string>& all, const std::vector<std::string>& run) {
    return !run.empty() && std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
}

bool mentions(const std::vector<std::string>& lines, std::string_view what) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

// The halo's alpha, read from its stroke colour; -1 when there is none.
int halo_alpha(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
        // The pattern is 10 characters long and the red, green and blue digits take 6 more, so
        // alpha starts at offset 16: "stroke=3 #0c0e2426 outside" gives 0x26, which is 38.
        const auto at = l.find("stroke=3 #");
        if (at != std::string::npos && l.find("outside") != std::string::npos)
            return std::stoi(l.substr(at + 16, 2), nullptr, 16);
    }
    return -1;
}

// o.text points at this object's own text, so a copy would go on editing the original's string.
struct Field {
    Harness h;
    std::string text;
    SecretFieldOptions o;
    gui::Response r;
    bool disabled = false;
    ThemeTokens tokens = ThemeTokens::dark_preset();

    Field() {
        o.id = Id::from_text("pw");
        o.text = &text;
        o.placeholder = "Password";
        o.show_label = "Show secret";
        o.hide_label = "Hide secret";
        apply_theme_to_ctx(tokens, h.ctx);
    }
    void build(Ui& ui) {
        // Has to come before the field is built, so that the field finds its Ui already disabled.
        if (disabled) ui.disable();
        r = secret_field(ui, o);
    }
    gui::FrameOutput frame() {
        return h.frame([this](Ui& ui) { build(ui); });
    }
    // The field sits directly in the root Ui, so its id hangs under "root" alone. Its parts are
    // looked up below that by salt, such as "text" and "eye".
    [[nodiscard]] Id base() const { return Id::from_text("root").with(o.id); }
    [[nodiscard]] const gui::AccessNode* node(std::string_view salt) const {
        return h.ctx.accessibility().find(base().with(salt));
    }
    [[nodiscard]] std::string label(std::string_view salt) const {
        const auto* n = node(salt);
        return n == nullptr ? std::string("<none>")
                            : std::string(h.ctx.accessibility().text(n->label));
    }
    [[nodiscard]] std::vector<std::string> shapes() const { return h.ctx.shape_log().describe(); }
    // Just one frame follows the click, so a test that calls this sees the first focused frame,
    // before the halo's animation has moved on.
    void focus() {
        frame();
        h.click(r.rect.center());
        frame();
    }
};

TEST(SecretField, UnfocusedDarkFrameLiesUnderTheText) {
    Field f;
    f.o.leading_icon = 169;
    f.frame();
    f.frame();
    const auto lines = f.shapes();
    // Fill mix(#0E0F14, #15171E, 0.34) = #101217; border mix(fill, #2D313F, 0.45) = #1D2029.
    ASSERT_GE(lines.size(), 3U);
    // The log is in drawing order, so the fixed indices also check the layering: fill, then the
    // dark-mode line, then the border as a separate rectangle with a transparent fill.
    EXPECT_EQ(lines[0], "rect (0,0)-(260,28) r=[5,5,5,5] fill=#101217ff stroke=none inside");
    EXPECT_EQ(lines[1], "line (5,27.5)-(255,27.5) stroke=1 #0c0c0c0c");
    EXPECT_EQ(lines[2], "rect (0,0)-(260,28) r=[5,5,5,5] fill=#00000000 stroke=1 #1d2029ff inside");
    EXPECT_EQ(halo_alpha(lines), -1);
    // The editor starts after the 26-point lead of the icon and runs to the inset.
    const auto* text = f.node("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rect.min.x, 26.0F);
    EXPECT_EQ(text->rect.max.x, 250.0F);
    EXPECT_TRUE(contains_run(
        lines,
        icon_lines(169, Rect::from_center_size({14, 14}, {14.5F, 14.5F}), f.tokens.text_muted)));
}

TEST(SecretField, FocusShowsTheHaloAtOnceThenRaisesIt) {
    Field f;
    f.focus();
    ASSERT_TRUE(f.r.has_focus);
    // 0.85 × 38 on the first focused frame, 38 once the animation is done.
    EXPECT_EQ(halo_alpha(f.shapes()), 32);
    // 0.85 × 38 is 32.3, hence 32. From there the halo may stay or rise from frame to frame, but
    // never dip, until it rests at 38.
    int last = 32;
    for (int i = 0; i < 12; ++i) {
        f.frame();
        const int a = halo_alpha(f.shapes());
        EXPECT_GE(a, last);
        last = a;
    }
    EXPECT_EQ(last, 38);
    // Focused: border 1.5 in mix(border, accent, 1) = the accent.
    EXPECT_TRUE(mentions(f.shapes(), "fill=#00000000 stroke=1.5 #4f5df0ff inside"));
    // Under reduced motion the halo is at 38 at once.
    Field g;
    g.tokens.reduced_motion = true;
    // The constructor has already applied the tokens with motion on, so the changed set must be
    // applied again before the first frame.
    apply_theme_to_ctx(g.tokens, g.h.ctx);
    g.focus();
    EXPECT_EQ(halo_alpha(g.shapes()), 38);
}

// The masked option stays true throughout, so what the eye button flips is state the field keeps
// between frames, not the caller's option.
TEST(SecretField, RevealFlipsLabelsIconsAndMasking) {
    Field f;
    f.text = "s3cret";
    f.o.masked = true;
    f.frame();
    f.frame();
    const Rect eye = Rect::from_center_size({246, 14}, {14.5F, 14.5F});
    EXPECT_EQ(f.label("eye"), "Show secret");
    EXPECT_EQ(f.h.ctx.tooltip(f.base().with("eye")),
              std::optional<std::string_view>("Show secret"));
    EXPECT_TRUE(contains_run(f.shapes(), icon_lines(135, eye, f.tokens.text_muted)));
    ASSERT_NE(f.node("text"), nullptr);
    EXPECT_TRUE(f.node("text")->masked);
    EXPECT_FALSE(f.node("text")->value.has_value());
    // The editor ends before the eye's glyph (260 − 14 − 7.25).
    EXPECT_EQ(f.node("text")->rect.max.x, 238.0F);

    f.h.click({246, 14});
    f.frame();
    // Takes the pointer off the button, since the icon is compared in its resting colour,
    // text_muted.
    f.h.move({600, 500});
    f.frame();
    EXPECT_EQ(f.label("eye"), "Hide secret");
    EXPECT_EQ(f.h.ctx.tooltip(f.base().with("eye")),
              std::optional<std::string_view>("Hide secret"));
    EXPECT_TRUE(contains_run(f.shapes(), icon_lines(136, eye, f.tokens.text_muted)));
    EXPECT_FALSE(f.node("text")->masked);
    EXPECT_EQ(f.h.ctx.accessibility().text(*f.node("text")->value), "s3cret");
    f.frame();
    EXPECT_EQ(f.label("eye"), "Hide secret");

    f.h.click({246, 14});
    f.frame();
    f.frame();
    EXPECT_EQ(f.label("eye"), "Show secret");
    EXPECT_TRUE(f.node("text")->masked);
}

TEST(SecretField, ValidationDecorations) {
    struct Case {
        const char* name;
        FieldValidation validation;
        bool masked;
        float text_right;
        bool check_mark;
        int halo;
        std::optional<IconId> row_icon;
        bool invalid;
    };
    // The editor's right edge shows what shares the field: 250 with nothing beside the text, 240
    // with the check mark, 238 with the eye, which takes the check mark's place when the field is
    // masked. Warning and error have a halo of 17 without focus; success has none. An error with
    // an empty message still marks the field invalid but draws no row below it.
    const std::vector<Case> cases = {
        {"success", {Kind::Success, {}}, false, 240.0F, true, -1, std::nullopt, false},
        {"success masked", {Kind::Success, {}}, true, 238.0F, false, -1, std::nullopt, false},
        {"warning", {Kind::Warning, "weak"}, false, 250.0F, false, 17, 133, false},
        {"error", {Kind::Error, "bad"}, false, 250.0F, false, 17, 134, true},
        {"error without message", {Kind::Error, ""}, false, 250.0F, false, 17, std::nullopt, true},
    };
    for (const Case& c : cases) {
        Field f;
        f.o.validation = c.validation;
        f.o.masked = c.masked;
        f.frame();
        f.frame();
        const auto lines = f.shapes();
        const auto* text = f.node("text");
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_EQ(text->rect.max.x, c.text_right) << c.name;
        EXPECT_EQ(
            contains_run(lines, icon_lines(131, Rect::from_center_size({248, 14}, {13.5F, 13.5F}),
                                           f.tokens.success)),
            c.check_mark)
            << c.name;
        EXPECT_EQ(halo_alpha(lines), c.halo) << c.name;
        EXPECT_EQ(text->invalid, c.invalid) << c.name;
        const Color32 loud =
            c.validation.kind == Kind::Warning ? f.tokens.warning : f.tokens.danger;
        // The field is 28 high, so the row's box starts at 32 and ends at 46; half a point inside,
        // the glyph runs from 32.5 to 45.5.
        if (c.row_icon) {
            // The row sits 4 under the field: a 14 × 14 box, the glyph 0.5 inside.
            EXPECT_TRUE(contains_run(
                lines, icon_lines(*c.row_icon, Rect{{0.5F, 32.5F}, {13.5F, 45.5F}}, loud)))
                << c.name;
            EXPECT_TRUE(mentions(lines, "\"" + std::string(c.validation.message) + "\""));
            EXPECT_EQ(f.h.ctx.accessibility().text(text->description), c.validation.message);
            EXPECT_GT(f.r.rect.max.y, 0.0F);
        } else {
            EXPECT_EQ(f.h.ctx.accessibility().text(text->description), "") << c.name;
        }
        if (c.validation.kind == Kind::Warning || c.validation.kind == Kind::Error) {
            EXPECT_TRUE(mentions(
                lines, "stroke=1.5 #" +
                           [&] {
                               // Lower-case hex with a fixed ff for opaque, as the shape log
                               // writes colours.
                               char buf[16];
                               std::snprintf(buf, sizeof buf, "%02x%02x%02xff", loud.r, loud.g,
                                             loud.b);
                               return std::string(buf);
                           }() +
                           " inside"))
                << c.name;
        }
    }
}

TEST(SecretField, DisabledFieldNeitherFocusesNorEdits) {
    Field f;
    f.disabled = true;
    f.text = "admin";
    // The click lands on the field all the same, so the missing focus and the unchanged text come
    // from the disabled state.
    f.focus();
    f.h.text("x");
    f.frame();
    EXPECT_FALSE(f.r.has_focus);
    EXPECT_EQ(f.text, "admin");
    const auto lines = f.shapes();
    // Plain surface fill, no halo, no dark-mode line.
    EXPECT_EQ(lines[0], "rect (0,0)-(260,28) r=[5,5,5,5] fill=#15171eff stroke=none inside");
    EXPECT_FALSE(mentions(lines, "line "));
    EXPECT_EQ(halo_alpha(lines), -1);
    EXPECT_FALSE(f.node("text")->enabled);
}

TEST(SecretField, EnterGivesUpFocusAndTheCallerStillSeesIt) {
    Field f;
    f.o.leading_icon = 169;
    f.focus();
    f.h.text("rtsp://10.0.0.2/live");
    f.frame();
    EXPECT_TRUE(f.r.changed);
    bool submit = false;
    f.h.key(Key::Enter);
    // The frame is written out here because the caller's test has to run inside it, right after
    // the field is built: the lost focus and the Enter press are read in the same pass.
    f.h.frame([&](Ui& ui) {
        f.build(ui);
        submit = f.r.lost_focus && ui.ctx().input().key_pressed(Key::Enter);
    });
    EXPECT_TRUE(submit);
    EXPECT_EQ(f.text, "rtsp://10.0.0.2/live");
}

TEST(SecretField, AMaskedSecretIsNeverShownLoggedCopiedOrLeftBehind) {
    Field f;
    f.o.masked = true;
    f.focus();
    f.h.text("s3cret");
    f.frame();
    ASSERT_EQ(f.text, "s3cret");
    auto no_secret = [&](const char* when) {
        for (const auto& l : f.shapes()) EXPECT_EQ(l.find("s3cret"), std::string::npos) << when;
        const auto& acc = f.h.ctx.accessibility();
        for (const auto& n : acc.nodes()) {
            // A masked node has no value at all, so the optional is tested before it is read.
            if (n.value) {
                EXPECT_EQ(acc.text(*n.value).find("s3cret"), std::string::npos) << when;
            }
            EXPECT_EQ(acc.text(n.label).find("s3cret"), std::string::npos) << when;
        }
    };
    no_secret("typing");
    EXPECT_EQ(f.label("text"), "Password");
    // No copy or cut while hidden.
    f.h.modifiers.ctrl = true;
    // Selects the whole text first, so that copy and cut would have something to take if the field
    // allowed them. Cut must also leave the text in place.
    f.h.key(Key::A, f.h.modifiers);
    f.frame();
    f.h.key(Key::C, f.h.modifiers);
    const auto copied = f.frame();
    f.h.key(Key::X, f.h.modifiers);
    const auto cut = f.frame();
    f.h.modifiers = {};
    EXPECT_EQ(copied.copied_text, "");
    EXPECT_EQ(cut.copied_text, "");
    EXPECT_EQ(f.text, "s3cret");
    // Focus elsewhere: the toolkit's edit state forgets the text.
    f.h.click({700, 500});
    f.frame();
    f.frame();
    EXPECT_FALSE(f.r.has_focus);
    no_secret("after losing focus");
    EXPECT_EQ(gui::retained_edit_bytes(f.h.ctx).find("s3cret"), std::string::npos);
    // The caller's string is untouched; what must go is the copy in the toolkit's edit state.
    EXPECT_EQ(f.text, "s3cret");
}

TEST(SecretField, ARevealedSecretIsStillForgottenWhenTheFieldLetsGo) {
    Field f;
    f.o.masked = true;
    f.frame();
    f.h.click({246, 14});
    f.frame();
    ASSERT_EQ(f.label("eye"), "Hide secret");
    f.h.click({100, 14});
    f.frame();
    f.h.text("s3cret");
    f.frame();
    ASSERT_EQ(f.text, "s3cret");
    // While the field is being edited the retained state does hold the text. This shows that the
    // search can find it, so its absence after the focus is lost means something.
    EXPECT_NE(gui::retained_edit_bytes(f.h.ctx).find("s3cret"), std::string::npos);
    f.h.click({700, 500});
    f.frame();
    f.frame();
    EXPECT_FALSE(f.r.has_focus);
    EXPECT_EQ(gui::retained_edit_bytes(f.h.ctx).find("s3cret"), std::string::npos);
    EXPECT_EQ(f.text, "s3cret");
}

}  // namespace
}  // namespace ondrel::ecomp
