/*
 * Checks the buttons' colours, shortcut text, size, painted shapes, input handling and
 * accessibility output against values worked out by hand. The colour and shortcut tests call plain
 * functions, while the others run frames in a headless harness and read back what was painted or
 * reported. Options come from make, and a button is drawn either through draw or through a build
 * lambda repeated frame after frame. Interaction tests settle first, because the button's
 * rectangle and id must be known before the pointer or a focus request can target them. Input is
 * queued ahead of the frame that should react to it.
 */
#include "ondrel/ecomp/button.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/icon_button.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using testing::rgba;
using testing::ThemedHarness;

// Options built field by field, in any order.
template <class T, class F>
T make(F&& set) {
    // Starting from a default-constructed T means that fields the callback leaves out keep their
    // defaults. The Auto size case below relies on this by not setting size.
    T o;
    set(o);
    return o;
}

using testing::hex;

// Every expected byte below is worked out by hand from the presets:
// dark surface #15171E, surface_raised #1D202A, text #F4F5FA, text_muted
// #9CA2B2, accent #4F5DF0, accent_strong #94A3FF, accent_subtle #1D213B,
// hover #262A36, danger #FB7185; light surface #F0F2F7, surface_raised
// #FFFFFF, text #17191F, text_muted #5C616E, accent #4353FF, accent_strong
// #3442D4, accent_subtle #E2E5F8, hover #E8EBF3, danger #C41A38.
TEST(ButtonColors, EveryVariantSelectedAndTheme) {
    // A row pairs the inputs with a colour triple: resting fill, hover fill and text. Listing both
    // values of selected shows where the flag matters: Secondary and Ghost switch to the toggled
    // triple, while Primary, Danger and DangerSubtle repeat the same colours.
    struct Case {
        bool dark;
        ButtonVariant variant;
        bool selected;
        ButtonColors want;
        // Label colour when the button is disabled. Primary and Danger go from white to the muted
        // text colour; the other variants keep the text colour of their enabled state, so their
        // rows repeat the third entry of want.
        Color32 disabled_label;
    };
    const Color32 white = hex(0xFFFFFF);
    const Color32 dark_muted = hex(0x9CA2B2);
    const Color32 light_muted = hex(0x5C616E);
    // A toggled button uses accent_subtle for both fills, so pointing at it does not change the
    // background.
    const ButtonColors dark_toggled{hex(0x1D213B), hex(0x1D213B), hex(0x94A3FF)};
    const ButtonColors light_toggled{hex(0xE2E5F8), hex(0xE2E5F8), hex(0x3442D4)};
    // Mixes are rounded to the nearest byte per channel. For the dark Secondary fill, red goes
    // from 0x1D (29) toward 0x26 (38) by .72, which gives 35.48, so 35 or 0x23. Its hover fill
    // goes from 38 toward 0xF4 (244) by .06, which gives 50.36, so 50 or 0x32. Changing a preset,
    // a ratio or the rounding shifts these bytes.
    const std::vector<Case> cases = {
        // Primary: accent, accent 10 % / 8 % toward black.
        {true, ButtonVariant::Primary, false, {hex(0x4F5DF0), hex(0x4754D8), white}, dark_muted},
        {true, ButtonVariant::Primary, true, {hex(0x4F5DF0), hex(0x4754D8), white}, dark_muted},
        {false, ButtonVariant::Primary, false, {hex(0x4353FF), hex(0x3E4CEB), white}, light_muted},
        {false, ButtonVariant::Primary, true, {hex(0x4353FF), hex(0x3E4CEB), white}, light_muted},
        // Secondary: dark mix(raised, hover, .72) / mix(hover, text, .06); light
        // mix(surface, hover, .35) / hover.
        {true,
         ButtonVariant::Secondary,
         false,
         {hex(0x232733), hex(0x323642), hex(0xF4F5FA)},
         hex(0xF4F5FA)},
        {true, ButtonVariant::Secondary, true, dark_toggled, hex(0x94A3FF)},
        {false,
         ButtonVariant::Secondary,
         false,
         {hex(0xEDF0F6), hex(0xE8EBF3), hex(0x17191F)},
         hex(0x17191F)},
        {false, ButtonVariant::Secondary, true, light_toggled, hex(0x3442D4)},
        {true,
         ButtonVariant::Ghost,
         false,
         {Color32::transparent(), hex(0x262A36), hex(0xF4F5FA)},
         hex(0xF4F5FA)},
        {true, ButtonVariant::Ghost, true, dark_toggled, hex(0x94A3FF)},
        {false,
         ButtonVariant::Ghost,
         false,
         {Color32::transparent(), hex(0xE8EBF3), hex(0x17191F)},
         hex(0x17191F)},
        {false, ButtonVariant::Ghost, true, light_toggled, hex(0x3442D4)},
        // DangerSubtle: mix(raised, danger, .14 / .22) dark, .08 / .14 light.
        {true,
         ButtonVariant::DangerSubtle,
         false,
         {hex(0x3C2B37), hex(0x4E323E), hex(0xFB7185)},
         hex(0xFB7185)},
        {true,
         ButtonVariant::DangerSubtle,
         true,
         {hex(0x3C2B37), hex(0x4E323E), hex(0xFB7185)},
         hex(0xFB7185)},
        {false,
         ButtonVariant::DangerSubtle,
         false,
         {hex(0xFAEDEF), hex(0xF7DFE3), hex(0xC41A38)},
         hex(0xC41A38)},
        {false,
         ButtonVariant::DangerSubtle,
         true,
         {hex(0xFAEDEF), hex(0xF7DFE3), hex(0xC41A38)},
         hex(0xC41A38)},
        // Danger: dark base mix(danger, #CE183A, .8); hover 8 % toward black.
        {true, ButtonVariant::Danger, false, {hex(0xD72A49), hex(0xC62743), white}, dark_muted},
        {true, ButtonVariant::Danger, true, {hex(0xD72A49), hex(0xC62743), white}, dark_muted},
        {false, ButtonVariant::Danger, false, {hex(0xC41A38), hex(0xB41834), white}, light_muted},
        {false, ButtonVariant::Danger, true, {hex(0xC41A38), hex(0xB41834), white}, light_muted},
    };
    for (const Case& c : cases) {
        const ThemeTokens t = c.dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        // The variant appears in the failure text as its enum number, between the theme and the
        // selected mark.
        const std::string what = std::string(c.dark ? "dark " : "light ") +
                                 std::to_string(static_cast<int>(c.variant)) +
                                 (c.selected ? " selected" : "");
        EXPECT_EQ(button_colors(t, c.variant, c.selected), c.want) << what;
        // The enabled label has to equal the text entry of button_colors for the same inputs, so
        // the two functions cannot drift apart unnoticed.
        EXPECT_EQ(label_color(t, c.variant, c.selected, true), c.want.text) << what;
        EXPECT_EQ(label_color(t, c.variant, c.selected, false), c.disabled_label) << what;
    }
}

// Modifiers are written in the order Ctrl, Alt, Shift, which differs from the field order of the
// struct, and the key comes last. Both ctrl and command turn into "Ctrl", and setting the two
// together still writes it once.
TEST(FormatShortcutText, Table) {
    using gui::Key;
    struct Case {
        gui::Modifiers mods;
        Key key;
        // Digits print as the bare character and arrows as a glyph, while keys such as Delete and
        // Escape print their name.
        std::string want;
    };
    // alt, ctrl, shift, command
    const std::vector<Case> cases = {
        {{}, Key::O, "O"},
        {{false, true, false, false}, Key::O, "Ctrl+O"},
        {{false, false, false, true}, Key::O, "Ctrl+O"},
        {{false, true, false, true}, Key::O, "Ctrl+O"},
        {{true, false, false, false}, Key::O, "Alt+O"},
        {{false, false, true, false}, Key::O, "Shift+O"},
        {{true, true, false, false}, Key::F5, "Ctrl+Alt+F5"},
        {{false, true, true, false}, Key::C, "Ctrl+Shift+C"},
        {{true, false, true, false}, Key::Num1, "Alt+Shift+1"},
        {{true, true, true, false}, Key::Delete, "Ctrl+Alt+Shift+Delete"},
        {{true, true, true, true}, Key::Space, "Ctrl+Alt+Shift+Space"},
        {{false, true, false, false}, Key::Enter, "Ctrl+Enter"},
        {{false, true, false, false}, Key::ArrowDown, "Ctrl+\u2193"},
        {{}, Key::ArrowLeft, "\u2190"},
        {{false, false, true, false}, Key::ArrowRight, "Shift+\u2192"},
        {{true, false, false, false}, Key::ArrowUp, "Alt+\u2191"},
        {{}, Key::Escape, "Escape"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_shortcut_text({c.mods, c.key}), c.want) << c.want;
    }
}

// Button geometry in the headless harness, relative to the allocated rect.
struct Geometry {
    // Position in the same coordinates as the shapes below, so the tests subtract rect.min to get
    // an offset inside the button.
    gui::Rect rect;
    std::vector<gui::TextShape> texts;
    std::vector<gui::CircleShape> circles;
    // Pairs a text with its clip rectangle. The long-label case reads the right edge of that
    // rectangle to see where the label is cut.
    std::vector<std::pair<gui::Rect, gui::TextShape>> clipped_texts;
    // Printed form of the frame's shapes, which contains_run searches for the shapes an icon is
    // expected to paint.
    std::vector<std::string> all;
};

// Runs one frame holding a single button and collects its shapes once the frame has ended. A
// positive region_width puts the button in a child region of that width, which gives fill_width a
// known width to fill; zero draws straight into the harness's ui.
Geometry draw(ThemedHarness& t, const ButtonOptions& o, float region_width = 0.0F) {
    Geometry g;
    t.frame([&](gui::Ui& ui) {
        if (region_width > 0.0F) {
            gui::UiBuilder b;
            // The region starts at the cursor, and its 100 points of height leave room for the
            // tallest button tested here, which is 34.
            b.max_rect = gui::Rect::from_min_size(ui.cursor(), {region_width, 100.0F});
            (void)ui.child(std::move(b), [&](gui::Ui& c) { g.rect = show_button(c, o).rect; });
        } else {
            g.rect = show_button(ui, o).rect;
        }
    });
    g.texts = t.all<gui::TextShape>();
    g.circles = t.all<gui::CircleShape>();
    g.clipped_texts = t.all_clipped<gui::TextShape>();
    g.all = t.shapes();
    return g;
}

// Measures text in the font the button's label is expected to use: the Button text style with its
// size replaced by that of the control size. The frame is run just to reach a Ui whose style can
// be read. Without a Button style the default font is measured.
float label_width(ThemedHarness& t, std::string_view text, float size) {
    gui::FontId font;
    t.frame([&](gui::Ui& ui) {
        if (const gui::FontId* f = ui.style().text_style(gui::TextStyle::Button)) font = *f;
    });
    font.size = size;
    return t.width_of(text, font);
}

// Tolerance in points for widths and positions that pass through several float additions, such as
// a label's offset from the button's left edge.
constexpr float kTol = 1e-3F;

// Expected numbers add up from constants per size. Small is 24 high with 9 of padding, a 12-point
// label and a 14.5 icon; Medium is 28 high with 12, 13 and 16; Large is 34 high with 15 of padding
// and a 13.5-point label. The width is the content plus twice the padding, raised to the height or
// to min_width where it falls short. One harness serves the blocks in turn.
TEST(ButtonGeometry, SizesSlotsAndContentPositions) {
    ThemedHarness t;
    const float open13 = label_width(t, "Open", 13.0F);
    const float open12 = label_width(t, "Open", 12.0F);
    const float open135 = label_width(t, "Open", 13.5F);

    {  // Medium: content + 2 × 12, label at the padding.
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Open";
                                    o.size = ControlSize::Medium;
                                }));
        EXPECT_NEAR(g.rect.width(), open13 + 24.0F, kTol);
        EXPECT_FLOAT_EQ(g.rect.height(), 28.0F);
        ASSERT_EQ(g.texts.size(), 1U);
        EXPECT_NEAR(g.texts[0].pos.x - g.rect.min.x, 12.0F, kTol);
        // The position is the top left corner of the text, and a 13-point label is 13 points high
        // here, so centring it puts its top 6.5 above the middle.
        EXPECT_NEAR(g.texts[0].pos.y, g.rect.center().y - 13.0F / 2.0F, kTol);
        EXPECT_FLOAT_EQ(g.texts[0].font_size, 13.0F);
    }
    {  // An empty label with an icon: no gap after the icon, 16 + 2 × 12 wide.
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.leading_icon = 51;
                                    o.size = ControlSize::Medium;
                                }));
        EXPECT_FLOAT_EQ(g.rect.width(), 40.0F);
        EXPECT_FLOAT_EQ(g.rect.height(), 28.0F);
        EXPECT_TRUE(testing::contains_run(
            g.all,
            testing::icon_shapes(51, gui::Rect::from_center_size(g.rect.center(), {16.0F, 16.0F}),
                                 hex(0xF4F5FA))));
    }
    {  // Never narrower than high.
        // With no content the padding gives 2 × 9 = 18, so the width is raised to the Small height
        // of 24.
        const Geometry g =
            draw(t, make<ButtonOptions>([&](ButtonOptions& o) { o.size = ControlSize::Small; }));
        EXPECT_EQ(g.rect.size(), (gui::Vec2{24.0F, 24.0F}));
    }
    {  // Auto in compact density: Small with a 14.5 icon and its 6-point gap.
        // The options leave size unset, so the density token picks it.
        t.tokens.comfortable = false;
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Open";
                                    o.leading_icon = 51;
                                }));
        // The harness is shared, so the comfortable density is put back before the next block
        // draws.
        t.tokens.comfortable = true;
        EXPECT_NEAR(g.rect.width(), open12 + 14.5F + 6.0F + 18.0F, kTol);
        EXPECT_FLOAT_EQ(g.rect.height(), 24.0F);
        const float cy = g.rect.center().y;
        // The icon's centre is the padding of 9 plus half of 14.5, so 16.25 from the left edge.
        EXPECT_TRUE(testing::contains_run(
            g.all,
            testing::icon_shapes(
                51, gui::Rect::from_center_size({g.rect.min.x + 9.0F + 7.25F, cy}, {14.5F, 14.5F}),
                hex(0xF4F5FA))));
        // 20.5 is the icon plus its gap, 14.5 + 6, so the label starts 29.5 points in.
        EXPECT_NEAR(g.texts[0].pos.x - g.rect.min.x, 9.0F + 20.5F, kTol);
    }
    {  // Large with a dot: the dot's slot is 13, drawn in the tone colour.
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Open";
                                    o.dot = Tone::Success;
                                    o.variant = ButtonVariant::Secondary;
                                    o.size = ControlSize::Large;
                                }));
        EXPECT_NEAR(g.rect.width(), open135 + 13.0F + 30.0F, kTol);
        EXPECT_FLOAT_EQ(g.rect.height(), 34.0F);
        ASSERT_EQ(g.circles.size(), 1U);
        // The centre lies 3.5 into the slot, so 18.5 from the left edge. The drawn radius of 3.2
        // is a little less than that 3.5, and the label follows at 15 + 13 = 28.
        EXPECT_NEAR(g.circles[0].center.x - g.rect.min.x, 15.0F + 3.5F, kTol);
        EXPECT_FLOAT_EQ(g.circles[0].center.y, g.rect.center().y);
        EXPECT_FLOAT_EQ(g.circles[0].radius, 3.2F);
        EXPECT_EQ(g.circles[0].fill, hex(0x34D399));
        EXPECT_NEAR(g.texts[0].pos.x - g.rect.min.x, 15.0F + 13.0F, kTol);
    }
    {  // On Primary (and Danger) the dot takes the label colour.
        const Geometry p = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Go";
                                    o.dot = Tone::Warning;
                                    o.variant = ButtonVariant::Primary;
                                }));
        ASSERT_EQ(p.circles.size(), 1U);
        EXPECT_EQ(p.circles[0].fill, hex(0xFFFFFF));
        // The counterpart: on a Ghost button the dot keeps the colour of its tone, here the dark
        // accent.
        const Geometry d = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Go";
                                    o.dot = Tone::Accent;
                                    o.variant = ButtonVariant::Ghost;
                                }));
        ASSERT_EQ(d.circles.size(), 1U);
        EXPECT_EQ(d.circles[0].fill, hex(0x4F5DF0));
    }
    {  // min_width: content centred, the trailing icon at the right padding.
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Open";
                                    o.min_width = 200.0F;
                                    o.trailing_icon = 4;
                                    o.size = ControlSize::Medium;
                                }));
        EXPECT_FLOAT_EQ(g.rect.width(), 200.0F);
        // 22 is the trailing icon's slot, 16 plus a gap of 6. It counts as content, so the label
        // starts 11 points further left than it would if centred alone.
        const float content = open13 + 22.0F;
        const float x = g.rect.center().x - content / 2.0F;
        EXPECT_NEAR(g.texts[0].pos.x, x, kTol);
        // Rebuilds the rule that places the icon. Suppose the button spans 0 to 200 and the label
        // is 26 wide: content is 48, x is 76, right_limit is 166 and label_end is 124. The icon's
        // centre is the larger of 132 and 180, so 180.
        const float right_limit = g.rect.max.x - 12.0F - 22.0F;
        const float label_end = std::min(right_limit, x + std::min(content, right_limit - x));
        const float icon_cx = std::max(label_end + 8.0F, g.rect.max.x - 12.0F - 8.0F);
        // Confirms that the right padding decided the position and not the end of the label: 20 is
        // 12 of padding plus half the 16-point icon.
        EXPECT_FLOAT_EQ(icon_cx, g.rect.max.x - 20.0F);
        EXPECT_TRUE(testing::contains_run(
            g.all, testing::icon_shapes(
                       4, gui::Rect::from_center_size({icon_cx, g.rect.center().y}, {16, 16}),
                       hex(0xF4F5FA))));
    }
}

// Under fill_width a shortcut moves the label to the left padding and takes the right end itself;
// with neither a shortcut nor a trailing icon the label stays centred. The region width passed to
// draw sets how much there is to fill.
TEST(ButtonGeometry, ShortcutAndClippedLabel) {
    ThemedHarness t;
    const gui::KeyboardShortcut ctrl_o{{false, true, false, false}, gui::Key::O};
    // The shortcut has its own 11-point font, so label_width, which measures in the Button style,
    // would not do here.
    const float sw = t.width_of("Ctrl+O", {11.0F, gui::FontFamily::Proportional, {}});
    {  // fill_width with a shortcut: label at the left padding, the shortcut
       // ending at the right padding, in the label colour × 0.72.
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Open";
                                    o.shortcut = ctrl_o;
                                    o.fill_width = true;
                                    o.size = ControlSize::Medium;
                                }),
                                300.0F);
        EXPECT_FLOAT_EQ(g.rect.width(), 300.0F);
        // The label is painted before the shortcut, so index 0 is the label and index 1 the
        // shortcut.
        ASSERT_EQ(g.texts.size(), 2U);
        EXPECT_NEAR(g.texts[0].pos.x - g.rect.min.x, 12.0F, kTol);
        EXPECT_EQ(t.text_of(g.texts[1]), "Ctrl+O");
        EXPECT_NEAR(g.texts[1].pos.x + sw, g.rect.max.x - 12.0F, kTol);
        // The factor scales the colour bytes and the alpha alike. Red 0xF4 is 244, and 244 × 0.72
        // = 175.68, so 176; blue 250 gives 180, and alpha 255 gives 183.6, so 184.
        EXPECT_EQ(g.texts[1].color, rgba(176, 176, 180, 184));
        EXPECT_FLOAT_EQ(g.texts[1].font_size, 11.0F);
    }
    {  // A label too long for a narrow fill_width button is clipped before the
       // shortcut slot.
        const std::string long_label(60, 'W');
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = long_label;
                                    o.shortcut = ctrl_o;
                                    o.fill_width = true;
                                    o.size = ControlSize::Medium;
                                }),
                                120.0F);
        ASSERT_EQ(g.clipped_texts.size(), 2U);
        // From the right edge inward: 12 of padding, the shortcut's width, then 12 points of space
        // kept between it and the label.
        const float right_limit = g.rect.max.x - 12.0F - (sw + 12.0F);
        EXPECT_NEAR(g.clipped_texts[0].first.max.x, right_limit, kTol);
        // max(label end + 6, right − padding − width): the slot keeps it clear.
        EXPECT_NEAR(g.clipped_texts[1].second.pos.x, g.rect.max.x - 12.0F - sw, kTol);
        // The shortcut starts 12 points past right_limit, so the minimum distance of 6 from the
        // label is met and the padding decides its place.
        EXPECT_GE(g.clipped_texts[1].second.pos.x, right_limit + 6.0F);
    }
    {  // No shortcut and no trailing icon: even with fill_width the content is
       // centred.
        const float w = label_width(t, "Open", 13.0F);
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "Open";
                                    o.fill_width = true;
                                    o.size = ControlSize::Medium;
                                }),
                                300.0F);
        EXPECT_NEAR(g.texts[0].pos.x, g.rect.center().x - w / 2.0F, kTol);
    }
    {  // A non-finite min_width falls back to the content.
        const Geometry g = draw(t, make<ButtonOptions>([&](ButtonOptions& o) {
                                    o.label = "";
                                    o.min_width = std::numeric_limits<float>::quiet_NaN();
                                    o.size = ControlSize::Medium;
                                }));
        // 28 is the Medium height, which is also the least width, so the NaN neither reaches the
        // rectangle nor disturbs that minimum.
        EXPECT_FLOAT_EQ(g.rect.width(), 28.0F);
    }
}

// button_width has to return the width show_button allocates for the same options, so that a
// caller can plan a row before drawing it. The cases mix icons, a dot, a shortcut and min_width,
// since a part counted by one function and not by the other would show up here.
TEST(ButtonGeometry, WidthIsKnownBeforeTheButtonIsDrawn) {
    ThemedHarness t;
    const gui::KeyboardShortcut ctrl_o{{false, true, false, false}, gui::Key::O};
    const std::vector<ButtonOptions> cases = {
        make<ButtonOptions>([](ButtonOptions& o) {
            o.label = "Diagnose";
            o.leading_icon = 177;
            o.size = ControlSize::Small;
        }),
        make<ButtonOptions>([&](ButtonOptions& o) {
            o.label = "Open";
            o.shortcut = ctrl_o;
            o.trailing_icon = 4;
            o.dot = Tone::Success;
            o.size = ControlSize::Medium;
        }),
        make<ButtonOptions>([](ButtonOptions& o) {
            o.label = "Wide";
            o.min_width = 180.0F;
        }),
        make<ButtonOptions>([](ButtonOptions& o) { o.leading_icon = 4; }),
    };
    // The last two cases leave size unset, so density picks it for them; the first two name their
    // size.
    for (const bool comfortable : {true, false}) {
        t.tokens.comfortable = comfortable;
        for (const ButtonOptions& o : cases) {
            SCOPED_TRACE(std::string(o.label) + (comfortable ? " comfortable" : " compact"));
            float measured = 0.0F;
            float drawn = 0.0F;
            t.frame([&](gui::Ui& ui) {
                // Measuring in the same ui just before the draw gives both calls the same style
                // and the same available space.
                measured = button_width(ui, o);
                drawn = show_button(ui, o).rect.width();
            });
            // Rules out a match between two zero widths.
            EXPECT_GT(measured, 0.0F);
            EXPECT_FLOAT_EQ(measured, drawn);
        }
    }
}

// Finds the first filled, stroke-less rect that is not a shadow.
std::optional<Color32> fill_of(const ThemedHarness& t) {
    // A focus ring carries a stroke and is passed over. A button that paints no background gives
    // nullopt, which the hover test uses to recognise a resting Ghost.
    for (const auto& r : t.all<gui::RectShape>()) {
        if (r.stroke.is_empty()) return r.fill;
    }
    return std::nullopt;
}

// The first frame with the pointer inside still paints progress 0, and the frames after it raise
// the alpha until the hover fill is opaque. With reduced motion the final colour is there on that
// first frame.
TEST(ButtonInteraction, HoverFadesInOverATenthOfASecond) {
    for (const bool reduced : {false, true}) {
        ThemedHarness t;
        t.tokens.reduced_motion = reduced;
        gui::Rect rect;
        const auto build = [&](gui::Ui& ui) {
            rect = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) {
                                   o.label = "Ghost";
                                   o.variant = ButtonVariant::Ghost;
                                   o.size = ControlSize::Medium;
                               }))
                       .rect;
        };
        // The settled draw fills in rect, which the pointer is then aimed at.
        t.settle(build);
        EXPECT_EQ(fill_of(t), std::nullopt) << "a resting ghost paints nothing";
        EXPECT_TRUE(t.all<gui::ShadowShape>().empty());
        t.h.move(rect.center());
        t.frame(build);
        if (reduced) {
            EXPECT_EQ(fill_of(t), hex(0x262A36));
            continue;
        }
        EXPECT_EQ(fill_of(t), std::nullopt) << "the fade starts at 0";
        t.frame(build);
        const auto mid = fill_of(t);
        ASSERT_TRUE(mid.has_value());
        // Ghost rests on transparent, so a fade under way shows as an alpha strictly between the
        // two ends.
        EXPECT_GT(mid->a, 0);
        EXPECT_LT(mid->a, 255);
        // Six more frames carry the fade to its end, where the fill must equal the opaque hover
        // token.
        for (int i = 0; i < 6; ++i) t.frame(build);
        EXPECT_EQ(fill_of(t), hex(0x262A36));
    }
}

// The held shade builds on the hover fill and applies at once: the frame checked is the first
// after the move and the press, when a hover fade of its own would still be at 0.
TEST(ButtonInteraction, HeldShadesTowardBlackInDarkAndWhiteInLight) {
    for (const bool dark : {true, false}) {
        ThemedHarness t;
        t.tokens = dark ? ThemeTokens::dark_preset() : ThemeTokens::light_preset();
        gui::Rect rect;
        const auto build = [&](gui::Ui& ui) {
            rect = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) {
                                   o.label = "Hold";
                                   o.variant = ButtonVariant::Secondary;
                                   o.size = ControlSize::Medium;
                               }))
                       .rect;
        };
        t.settle(build);
        t.h.move(rect.center());
        t.h.press(rect.center());
        // Worked on the red channel: dark 0x32 is 50, and 50 × .92 = 46, or 0x2E. Light 0xE8 is
        // 232, which gains 23 × .08 = 1.84 and rounds to 234, or 0xEA.
        t.frame(build);
        // dark: #323642 toward black by 8 %; light: #E8EBF3 toward white.
        EXPECT_EQ(fill_of(t), dark ? hex(0x2E323D) : hex(0xEAEDF4)) << dark;
        const auto shadows = t.all<gui::ShadowShape>();
        ASSERT_EQ(shadows.size(), 1U);
        EXPECT_EQ(shadows[0].shadow.offset, (gui::Vec2{0.0F, 1.0F}));
        EXPECT_EQ(shadows[0].shadow.blur, dark ? 4 : 3);
        EXPECT_EQ(shadows[0].shadow.color, rgba(0, 0, 0, dark ? 64 : 13));
        // The shadow is given the button's own rectangle; its offset alone moves it one point
        // down.
        EXPECT_EQ(shadows[0].rect, rect);
    }
}

TEST(ButtonInteraction, DisabledRegionKeepsFillMutesLabelAndIgnoresPointer) {
    ThemedHarness t;
    gui::Rect rect;
    gui::Response response;
    const auto build = [&](gui::Ui& ui) {
        // Called ahead of show_button so that the button is created in a region that is already
        // disabled.
        ui.disable();
        response = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) {
                                   o.label = "Run";
                                   o.variant = ButtonVariant::Primary;
                                   o.size = ControlSize::Medium;
                               }));
        rect = response.rect;
    };
    t.settle(build);
    t.h.move(rect.center());
    // Press and release fall in separate frames and would make a complete click on an enabled
    // button. The response checked below is the one from the release frame.
    t.h.press(rect.center());
    t.frame(build);
    t.h.release(rect.center());
    t.frame(build);
    EXPECT_FALSE(response.clicked);
    EXPECT_TRUE(t.all<gui::ShadowShape>().empty());
    // The accent and the muted label, both through the region's half fade.
    EXPECT_EQ(fill_of(t), rgba(40, 47, 120, 128));
    // The fade halves the bytes and rounds: the accent (79, 93, 240) becomes (40, 47, 120), and
    // the muted label (156, 162, 178) becomes (78, 81, 89). Since the fill is the resting accent,
    // neither hover nor press has shaded it.
    ASSERT_EQ(t.all<gui::TextShape>().size(), 1U);
    EXPECT_EQ(t.all<gui::TextShape>()[0].color, rgba(78, 81, 89, 128));
}

// The build order matters: the two key probes sit right after the first button, so they see the
// input as that button leaves it for the widgets that follow.
TEST(ButtonInteraction, KeyboardActivationTakesTheKeyFromLaterWidgets) {
    ThemedHarness t;
    gui::Response first;
    gui::Response second;
    bool space_left = true;
    bool enter_left = true;
    std::string field;
    const auto build = [&](gui::Ui& ui) {
        first = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) {
                                o.label = "First";
                                o.size = ControlSize::Medium;
                            }));
        space_left = ui.ctx().input().key_pressed(gui::Key::Space);
        enter_left = ui.ctx().input().key_pressed(gui::Key::Enter);
        second = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) {
                                 o.label = "Second";
                                 o.size = ControlSize::Medium;
                             }));
        (void)ui.text_edit_singleline(field, {}, ui.make_id("field"));
    };
    t.settle(build);
    // Focus is requested by id, so the button must have been drawn once. The frame after the
    // request lets it report focus before the keys arrive.
    t.h.ctx.request_focus(first.id);
    t.frame(build);
    ASSERT_TRUE(first.has_focus);
    // Both keys in one pass: the toolkit activates on one, the button takes
    // the other.
    t.h.key(gui::Key::Enter);
    t.h.key(gui::Key::Space);
    t.frame(build);
    EXPECT_TRUE(first.clicked);
    // Both probes must be false, because a key left in the input could activate something further
    // down in the same frame.
    EXPECT_FALSE(space_left);
    EXPECT_FALSE(enter_left);
    EXPECT_FALSE(second.clicked);
    EXPECT_EQ(field, "");

    // Focus elsewhere: nothing is taken.
    t.h.ctx.request_focus(gui::Id());
    t.frame(build);
    t.h.key(gui::Key::Space);
    t.frame(build);
    EXPECT_FALSE(first.clicked);
    // Shows that the button takes the key because of its focus, and also that the probe can see an
    // unconsumed key, which gives the false results above their meaning.
    EXPECT_TRUE(space_left);
}

// The ring has to stand out from what lies behind it. Primary is filled with the accent, so its
// ring takes the text colour; Ghost has no such fill and its ring takes the accent.
TEST(ButtonInteraction, FocusRingColourByVariant) {
    for (const auto variant : {ButtonVariant::Primary, ButtonVariant::Ghost}) {
        ThemedHarness t;
        gui::Response r;
        const auto build = [&](gui::Ui& ui) {
            r = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) {
                                o.label = "F";
                                o.variant = variant;
                                o.size = ControlSize::Medium;
                            }));
        };
        t.settle(build);
        t.h.ctx.request_focus(r.id);
        t.frame(build);
        t.frame(build);
        std::vector<gui::RectShape> rings;
        for (const auto& s : t.all<gui::RectShape>()) {
            if (!s.stroke.is_empty()) rings.push_back(s);
        }
        ASSERT_EQ(rings.size(), 1U);
        // A middle stroke of 1.5 reaches 0.75 to either side of its path, so shrinking the path by
        // 0.75 puts the ring's outer edge exactly on the button's edge.
        EXPECT_EQ(rings[0].rect, r.rect.shrink(0.75F));
        EXPECT_FLOAT_EQ(rings[0].stroke.width, 1.5F);
        EXPECT_EQ(rings[0].stroke_kind, gui::StrokeKind::Middle);
        EXPECT_EQ(rings[0].stroke.color,
                  variant == ButtonVariant::Primary ? hex(0xF4F5FA) : hex(0x4F5DF0));
    }
}

// Draws the widgets in one frame and then looks up their nodes by response id. The selected state
// is optional: true for a toggled button and absent for one that is not.
TEST(ButtonAccessibility, RoleNameEnabledAndSelected) {
    ThemedHarness t;
    gui::Response plain;
    gui::Response toggled;
    gui::Response off;
    gui::Response icon;
    gui::Response unnamed;
    t.frame([&](gui::Ui& ui) {
        plain = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) { o.label = "Open"; }));
        toggled = show_button(ui, make<ButtonOptions>([&](ButtonOptions& o) {
                                  o.label = "Wall";
                                  o.selected = true;
                              }));
        (void)ui.child({}, [&](gui::Ui& c) {
            // Disabling the child region stays confined to it: the icon buttons added to the
            // parent afterwards are expected to be enabled.
            c.disable();
            off = show_button(c, make<ButtonOptions>([&](ButtonOptions& o) {
                                  o.label = "Stop";
                                  o.variant = ButtonVariant::Danger;
                              }));
        });
        icon = show_icon_button(ui, make<IconButtonOptions>([&](IconButtonOptions& o) {
                                    o.tooltip = "Settings";
                                    o.icon = 101;
                                    o.selected = true;
                                }));
        unnamed = show_icon_button(
            ui, make<IconButtonOptions>([&](IconButtonOptions& o) { o.icon = 101; }));
    });
    const gui::AccessibilityLog& log = t.h.ctx.accessibility();
    // A failed ASSERT in here returns from the lambda alone, so the remaining widgets are still
    // checked.
    const auto check = [&](const gui::Response& r, std::string_view name, bool enabled,
                           std::optional<bool> selected) {
        const gui::AccessNode* n = log.find(r.id);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_EQ(n->role, gui::Role::Button) << name;
        EXPECT_EQ(log.text(n->label), name);
        EXPECT_EQ(n->enabled, enabled) << name;
        EXPECT_EQ(n->selected, selected) << name;
    };
    check(plain, "Open", true, std::nullopt);
    check(toggled, "Wall", true, true);
    check(off, "Stop", false, std::nullopt);
    // An icon button takes its accessible name from the tooltip. Without one, as in the next
    // check, the node still exists but its name is empty.
    check(icon, "Settings", true, true);
    check(unnamed, "", true, std::nullopt);
    EXPECT_EQ(t.h.ctx.tooltip(icon.id), "Settings");
    EXPECT_EQ(t.h.ctx.tooltip(unnamed.id), std::nullopt);

    // Setting selected to false gives no state, just as for a plain button, so an unselected
    // toggle is not announced as one.
    const ButtonAccessInfo info = button_widget_info(make<ButtonOptions>([&](ButtonOptions& o) {
                                                         o.label = "Go";
                                                         o.selected = false;
                                                     }),
                                                     true);
    EXPECT_EQ(info.info.role, gui::Role::Button);
    EXPECT_EQ(info.selected, std::nullopt);
}

}  // namespace
}  // namespace ondrel::ecomp
