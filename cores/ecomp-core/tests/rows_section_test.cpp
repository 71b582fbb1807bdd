#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "component_test_support.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/key_value_row.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/section.hpp"

namespace ondrel::ecomp {
namespace {

using testing::ThemedHarness;

TEST(KeyValueRow, HeightAlignmentAndDivider) {
    for (const bool comfortable : {true, false}) {
        ThemedHarness t;
        t.tokens.comfortable = comfortable;
        // Measured first: measuring runs a frame of its own.
        const float w = t.width_of("H.264", {12.5F, gui::FontFamily::Proportional, {}});
        gui::Response first;
        gui::Response last;
        gui::Rect region;
        t.frame([&](gui::Ui& ui) {
            ui.set_item_spacing({8.0F, 0.0F});
            region = ui.max_rect();
            first = show_key_value_row(ui, "Codec", "H.264", false, true);
            last = show_key_value_row(ui, "Profile", "0x64", true, false);
        });
        const float h = comfortable ? 30.0F : 26.0F;
        EXPECT_FLOAT_EQ(first.rect.height(), h + 1.0F) << comfortable;  // row + divider strip
        EXPECT_FLOAT_EQ(last.rect.height(), h) << comfortable;
        EXPECT_FLOAT_EQ(last.rect.min.y, first.rect.max.y);
        const auto texts = t.all<gui::TextShape>();
        ASSERT_EQ(texts.size(), 4U);
        EXPECT_EQ(t.text_of(texts[0]), "Codec");
        EXPECT_EQ(texts[0].color, t.tokens.text_muted);
        EXPECT_EQ(texts[0].pos.x, region.min.x);
        // Values end at the row's right edge, at 12.5 points, monospace kept.
        EXPECT_FLOAT_EQ(texts[1].pos.x + w, region.max.x);
        EXPECT_EQ(texts[1].color, t.tokens.text);
        EXPECT_EQ(texts[3].font_size, 12.5F);
        EXPECT_EQ(texts[3].family, gui::FontFamily::Monospace);
        // One divider only, under the first row, faded in linear light.
        const auto lines = t.all<gui::LineShape>();
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_FLOAT_EQ(lines[0].a.y, first.rect.min.y + h + 0.5F);
        EXPECT_EQ(lines[0].stroke.color, linear_fade(t.tokens.border, 0.75F));
        EXPECT_EQ(lines[0].a.x, region.min.x);
        EXPECT_EQ(lines[0].b.x, region.max.x);
    }
}

TEST(KeyValueRow, TallValueGrowsRowAndCallbackSitsRight) {
    ThemedHarness t;
    t.tokens.comfortable = false;
    gui::Response row;
    gui::Rect value;
    gui::Rect region;
    t.frame([&](gui::Ui& ui) {
        region = ui.max_rect();
        row = show_key_value_row_with(ui, "Marker", false, [&](gui::Ui& v) {
            value = v.allocate_exact_size({40.0F, 44.0F}, gui::Sense::hover()).rect;
        });
    });
    EXPECT_FLOAT_EQ(value.max.x, region.max.x);
    EXPECT_GE(row.rect.height(), 44.0F);
    EXPECT_TRUE(t.all<gui::LineShape>().empty());
}

TEST(Section, NormalFormIconEyebrowAndDivider) {
    ThemedHarness t;
    gui::Response r;
    gui::Rect region;
    t.frame([&](gui::Ui& ui) {
        region = ui.max_rect();
        SectionOptions o;
        o.eyebrow = "evidence";
        o.title = "Findings";
        o.icon = 132;
        o.divider = true;
        o.description = "What the capture shows";
        r = show_section(ui, o);
    });
    EXPECT_FLOAT_EQ(r.rect.width(), region.width());
    const auto texts = t.all<gui::TextShape>();
    ASSERT_EQ(texts.size(), 3U);
    EXPECT_EQ(t.text_of(texts[0]), "EVIDENCE");
    EXPECT_EQ(texts[0].font_size, 10.5F);
    EXPECT_EQ(texts[0].color, t.tokens.accent_strong);
    EXPECT_EQ(texts[1].font_size, 15.5F);
    EXPECT_EQ(texts[2].color, t.tokens.text_muted);
    // The icon box (14) and 2 points, plus the row's item spacing, precede the title.
    EXPECT_GT(texts[1].pos.x, region.min.x + 16.0F);
    const auto lines = t.all<gui::LineShape>();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].stroke.color, t.tokens.border);
    // On a whole pixel row of the 1-point strip at the bottom.
    EXPECT_FLOAT_EQ(lines[0].a.y, gui::snap_line_to_pixels(r.rect.max.y - 0.5F, 1.0F));
}

TEST(Section, NoIconBoxForNoneOrLargeAndTrailingAtRight) {
    for (const bool large : {false, true}) {
        ThemedHarness t;
        gui::Rect region;
        gui::Rect trailing;
        t.frame([&](gui::Ui& ui) {
            region = ui.max_rect();
            SectionOptions o;
            o.title = "Recipes";
            o.eyebrow = "step";
            o.large = large;
            o.icon = large ? IconId{154} : ICON_NONE;
            (void)show_section(ui, o, [&](gui::Ui& end) {
                trailing = end.allocate_exact_size({30.0F, 20.0F}, gui::Sense::hover()).rect;
            });
        });
        const auto texts = t.all<gui::TextShape>();
        ASSERT_EQ(texts.size(), 2U);
        EXPECT_EQ(texts[1].pos.x, region.min.x) << large;  // no box, no space
        EXPECT_EQ(texts[1].font_size, large ? 22.0F : 15.5F);
        EXPECT_EQ(texts[0].color, large ? t.tokens.text_muted : t.tokens.accent_strong);
        EXPECT_FLOAT_EQ(trailing.max.x, region.max.x) << large;
        EXPECT_TRUE(t.all<gui::PathShape>().empty()) << large;
    }
}

// A trailing control taller than the title (a button beside a card's
// heading) makes the title row taller; it never reaches above the heading,
// where it would lift the card's top edge. Title and control share a middle.
TEST(Section, TrailingItemsStayInTheTitleRow) {
    for (const float height : {44.0F, 28.0F, 22.0F, 8.0F}) {
        ThemedHarness t;
        gui::Rect region;
        gui::Rect trailing;
        gui::Response heading;
        const auto body = [&](gui::Ui& ui) {
            region = ui.max_rect();
            SectionOptions o;
            o.title = "Interactive GOP";
            o.icon = 129;
            heading = show_section(ui, o, [&](gui::Ui& end) {
                trailing = end.allocate_exact_size({90.0F, height}, gui::Sense::hover()).rect;
            });
        };
        const gui::FrameOutput first = t.frame(body);
        t.frame(body);
        SCOPED_TRACE(height);
        EXPECT_FLOAT_EQ(heading.rect.min.y, region.min.y);
        EXPECT_GE(trailing.min.y, region.min.y);
        EXPECT_LE(trailing.max.y, heading.rect.max.y);
        const auto texts = t.all<gui::TextShape>();
        ASSERT_EQ(texts.size(), 1U);
        EXPECT_NEAR(texts[0].pos.y + 15.5F / 2.0F, trailing.center().y, 0.01F);
        // A control as high as a button of the kit is known before it is drawn.
        if (height == 28.0F) {
            EXPECT_EQ(first.passes, 1U);
        }
    }
}

TEST(Section, LargeTitleWrapsNormalStaysOnOneLine) {
    const std::string title = "A long heading that cannot fit in a narrow column at all";
    for (const bool large : {false, true}) {
        ThemedHarness t;
        t.frame([&](gui::Ui& ui) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size(ui.cursor(), {160.0F, 400.0F});
            ui.child(std::move(b), [&](gui::Ui& c) {
                SectionOptions o;
                o.title = title;
                o.large = large;
                (void)show_section(c, o);
            });
        });
        EXPECT_EQ(t.all<gui::TextShape>().size() > 1, large);
    }
}

// A translated heading longer than its card keeps to one line: in the first
// frame already, it ends in "…" before the trailing items (measured in that
// frame) and names itself whole to the accessibility log and in a tooltip. A
// title that fits alone but not beside the trailing items is cut too.
TEST(Section, ALongNormalTitleEndsInAnEllipsisBeforeItsTrailingItems) {
    const std::string long_title =
        "Декодированные параметры последовательности (SPS прочитан побитово, без декодера)";
    const std::string short_title = "Decoded sequence parameters";
    struct Case {
        const std::string& title;
        bool with_trailing;
        bool cut;
    };
    for (const Case& c : {Case{long_title, false, true}, Case{long_title, true, true},
                          Case{short_title, false, false}, Case{short_title, true, true}}) {
        ThemedHarness t;
        // Room for the short title and the icon, not for a 60-point item beside them.
        float width = 0.0F;
        t.frame([&](gui::Ui& ui) {
            const gui::FontId font = heading_font_id(ui, 15.5F);
            width = ui.ctx().layout(short_title, font, gui::TextWrap::None, 0.0F).size.x + 40.0F;
        });
        gui::Rect column;
        gui::Rect trailing;
        t.frame([&](gui::Ui& ui) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size(ui.cursor(), {width, 400.0F});
            ui.child(std::move(b), [&](gui::Ui& col) {
                column = col.max_rect();
                SectionOptions o;
                o.title = c.title;
                o.icon = 56;
                if (!c.with_trailing) {
                    (void)show_section(col, o);
                    return;
                }
                (void)show_section(col, o, [&](gui::Ui& end) {
                    trailing = end.allocate_exact_size({60.0F, 28.0F}, gui::Sense::hover()).rect;
                });
            });
        });
        SCOPED_TRACE(c.title + (c.with_trailing ? " with trailing items" : ""));
        const auto texts = t.all<gui::TextShape>();
        ASSERT_EQ(texts.size(), 1U);
        const std::string_view drawn = t.text_of(texts[0]);
        EXPECT_EQ(drawn.ends_with("\u2026"), c.cut);
        if (!c.cut) {
            EXPECT_EQ(drawn, c.title);
        }
        const float end = c.with_trailing ? trailing.min.x : column.max.x;
        EXPECT_LE(texts[0].pos.x + texts[0].width, end + 0.5F);
        // Named whole, and shown whole on hover when cut.
        const auto& log = t.h.ctx.accessibility();
        const auto node =
            std::find_if(log.nodes().begin(), log.nodes().end(),
                         [&](const gui::AccessNode& n) { return log.text(n.label) == c.title; });
        ASSERT_NE(node, log.nodes().end());
        EXPECT_EQ(t.h.ctx.tooltip(node->id),
                  c.cut ? std::optional<std::string_view>{c.title} : std::nullopt);
    }
}

}  // namespace
}  // namespace ondrel::ecomp
