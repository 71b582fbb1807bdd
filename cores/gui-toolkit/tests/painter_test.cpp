/*
 * Checks painting, text layout and widget placement by what a finished frame leaves behind.
 * Painter tests draw inside a harness frame, then read the shape log, whose describe() gives a
 * line of text per shape, and in some cases the vertices ImGui received, since a correct log alone
 * does not prove correct drawing. Text tests measure a string first and derive their widths from
 * it, so they do not depend on exact font metrics. Layout tests collect rectangles or ids during
 * the frame and compare them afterwards.
 */
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

using testing::Harness;

// Bounding box of everything the rendered frame put into the draw lists.
Rect drawn_bounds(Context& ctx) {
    // Starting from nothing() lets the first vertex set all four edges; a start at zero would pull
    // the box to the origin.
    Rect bounds = Rect::nothing();
    const ImDrawData* dd = ctx.draw_data();
    for (int i = 0; i < dd->CmdListsCount; ++i) {
        for (const auto& v : dd->CmdLists[i]->VtxBuffer) {
            // ImGui's default colour packing keeps alpha in the top byte. Fringe vertices fade to
            // alpha 0 and would otherwise widen the box past the solid shape.
            if ((v.col >> 24U) == 0) continue;  // anti-aliasing fringe
            bounds = bounds.union_with(Rect{{v.pos.x, v.pos.y}, {v.pos.x, v.pos.y}});
        }
    }
    return bounds;
}

TEST(Painter, StrokeKindsAndCornerRadiiAreLoggedAndDrawnWhereTheySay) {
    struct Case {
        StrokeKind kind;
        const char* logged;
        float outer;  // how far the drawn stroke reaches beyond the rectangle
    };
    // With a stroke of 4, Inside reaches 0 beyond the rect, Middle half the width, 2, and Outside
    // the full 4.
    const Case cases[] = {
        {StrokeKind::Inside, "inside", 0.0F},
        {StrokeKind::Middle, "middle", 2.0F},
        {StrokeKind::Outside, "outside", 4.0F},
    };
    for (const auto& c : cases) {
        Harness h;
        h.frame([&](Ui& ui) {
            // Uneven radii would show corners swapped on the way to the log, and with a
            // transparent fill the drawn bounds come from the stroke alone.
            ui.painter().rect(Rect{{100, 100}, {200, 150}}, CornerRadius{8, 0, 0, 12},
                              Color32::transparent(), Stroke{4.0F, Color32::from_rgb(255, 0, 0)},
                              c.kind);
        });
        const auto lines = h.ctx.shape_log().describe();
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0],
                  std::string(
                      "rect (100,100)-(200,150) r=[8,0,0,12] fill=#00000000 stroke=4 #ff0000ff ") +
                      c.logged);
        const Rect b = drawn_bounds(h.ctx);
        // Middle, for one, expects the left edge at 100 - 2 = 98 and the bottom at 150 + 2 = 152.
        // The tolerance is about half the step of 2 between kinds, so a stroke drawn as its
        // neighbour kind still fails.
        EXPECT_NEAR(b.min.x, 100.0F - c.outer, 1.01F) << c.logged;
        EXPECT_NEAR(b.max.y, 150.0F + c.outer, 1.01F) << c.logged;
    }
}

TEST(Painter, ShapesOfEveryKindAreReadable) {
    Harness h;
    h.frame([&](Ui& ui) {
        Painter p = ui.painter();
        const Vec2 tri[] = {{0, 0}, {10, 0}, {5, 8}};
        p.path(tri, true, Color32::from_rgb(1, 2, 3), {});
        p.path(tri, false, Color32::transparent(), Stroke{1.5F, Color32::from_rgb(9, 9, 9)});
        p.circle({50, 50}, 5.0F, Color32::from_rgb(0, 255, 0), {});
        p.line_segment({0, 0}, {10, 10}, Stroke{1.0F, Color32::from_rgb(255, 255, 255)});
        const Vertex v[] = {{{0, 0}, {}, Color32::from_rgb(255, 0, 0)},
                            {{10, 0}, {}, Color32::from_rgb(0, 255, 0)},
                            {{0, 10}, {}, Color32::from_rgb(0, 0, 255)}};
        const std::uint32_t idx[] = {0, 1, 2};
        p.mesh(v, idx);
        // The alpha of 38 is 0x26, the last byte of the colour in the expected line.
        p.shadow(Rect{{10, 10}, {60, 40}}, CornerRadius::same(6),
                 Shadow{{0, 10}, 30, 0, Color32::from_rgba_premultiplied(0, 0, 0, 38)});
        p.text({20, 30}, Align2::left_top(), "Hello", FontId{14.0F, FontFamily::Monospace, {}},
               Color32::from_rgb(10, 20, 30));
    });
    const auto lines = h.ctx.shape_log().describe();
    const std::vector<std::string> expected = {
        "path (0,0) (10,0) (5,8) closed fill=#010203ff stroke=none",
        "path (0,0) (10,0) (5,8) open fill=#00000000 stroke=1.5 #090909ff",
        "circle (50,50) radius=5 fill=#00ff00ff stroke=none",
        "line (0,0)-(10,10) stroke=1 #ffffffff",
        "mesh vertices=3 indices=3 texture=0",
        "shadow (10,10)-(60,40) r=[6,6,6,6] offset=(0,10) blur=30 spread=0 color=#00000026",
    };
    // One line more than expected holds: the text comes last and is checked apart, by its start
    // only, because its width depends on the font.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_EQ(lines.back().rfind("text (20,30) \"Hello\" monospace 14 color=#0a141eff width=", 0),
              0U)
        << lines.back();
    // The log is written apart from the drawing, so this makes sure that vertices came out as
    // well.
    EXPECT_GT(h.ctx.draw_data()->TotalVtxCount, 0);
}

// Separators land on whole pixels: a 1-point line on a pixel row's centre,
// wherever its caller put it within that row, a 2-point line between rows;
// and a line is drawn where its points say, not half a pixel beside them.
TEST(Painter, AxisLinesLieOnWholePixels) {
    // The width is rounded first and decides the grid. Odd widths go to the centre of their row:
    // 43.9 gives 43.5 and 44.0 gives 44.5. Even ones go to the nearest whole number: 43.5 gives 44
    // and 43.2 gives 43. A width of 1.5 counts as 2, so 10.0 stays; 1.2 counts as 1, so 10.2
    // becomes 10.5.
    const struct {
        float at;
        float width;
        float snapped;
    } cases[] = {
        {43.5F, 1.0F, 43.5F}, {44.0F, 1.0F, 44.5F}, {43.2F, 1.0F, 43.5F}, {43.9F, 1.0F, 43.5F},
        {43.5F, 2.0F, 44.0F}, {43.2F, 2.0F, 43.0F}, {10.0F, 1.5F, 10.0F}, {10.2F, 1.2F, 10.5F},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(snap_line_to_pixels(c.at, c.width), c.snapped) << c.at << " " << c.width;
    }

    Harness h;
    h.frame([&](Ui& ui) {
        // hline and vline snap by themselves: 44.0 is logged as 44.5 and 100.2 as 100.5. The
        // diagonal line_segment of the test before keeps its points as given.
        ui.painter().hline(0.0F, 200.0F, 44.0F, Stroke{1.0F, Color32::from_rgb(42, 49, 63)});
        ui.painter().vline(100.2F, 0.0F, 50.0F, Stroke{1.0F, Color32::from_rgb(42, 49, 63)});
    });
    const auto lines = h.ctx.shape_log().describe();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "line (0,44.5)-(200,44.5) stroke=1 #2a313fff");
    EXPECT_EQ(lines[1], "line (100.5,0)-(100.5,50) stroke=1 #2a313fff");
    // The stroke's vertices lie symmetric about the line's own row centre.
    const ImDrawData* dd = h.ctx.draw_data();
    float low = 1e9F;
    float high = -1e9F;
    for (int i = 0; i < dd->CmdListsCount; ++i) {
        for (const auto& v : dd->CmdLists[i]->VtxBuffer) {
            // The vertical line's vertices lie around x = 100.5 and are skipped. The horizontal
            // line has its vertices at its ends, near 0 and 200, so none of them is lost.
            if (v.pos.x > 50.0F && v.pos.x < 150.0F) continue;  // the horizontal one only
            low = std::min(low, v.pos.y);
            high = std::max(high, v.pos.y);
        }
    }
    // The midpoint is the same however wide the fringe is; a line drawn half a pixel off would
    // give 44 or 45.
    EXPECT_FLOAT_EQ((low + high) / 2.0F, 44.5F);
}

// ImGui places the fringe by the direction in which the points run. With the wrong direction the
// fringe falls inside and the solid vertices move out past the edges, which the bounds below,
// without any tolerance, would catch.
TEST(Painter, ConvexFillsKeepTheirFringeOutsideWhicheverWayTheyRun) {
    const Vec2 clockwise[] = {{100, 100}, {140, 100}, {120, 140}};
    const Vec2 counter[] = {{100, 100}, {120, 140}, {140, 100}};
    for (const auto& tri : {std::span<const Vec2>(clockwise), std::span<const Vec2>(counter)}) {
        Harness h;
        h.frame(
            [&](Ui& ui) { ui.painter().path(tri, true, Color32::from_rgb(255, 255, 255), {}); });
        // The solid vertices stay within the triangle; only the fading fringe
        // reaches past its edges.
        const Rect b = drawn_bounds(h.ctx);
        EXPECT_GE(b.min.x, 100.0F);
        EXPECT_LE(b.max.x, 140.0F);
        EXPECT_GE(b.min.y, 100.0F);
        EXPECT_LE(b.max.y, 140.0F);
    }
}

TEST(Painter, APlaceholderFilledLaterPaintsBeneathWhatCameAfter) {
    Harness h;
    h.frame([&](Ui& ui) {
        Painter p = ui.painter();
        // Reserves a place in the paint order before the content exists, as a frame needs whose
        // size is known only after its content.
        const ShapeSlot frame = p.add_placeholder();
        p.text({0, 0}, Align2::left_top(), "content", FontId{}, Color32::from_rgb(255, 255, 255));
        const Shape shapes[] = {
            CircleShape{{1, 1}, 1.0F, Color32::from_rgb(1, 1, 1), {}},
            RectShape{{{0, 0}, {50, 20}}, {}, Color32::from_rgb(2, 2, 2), {}, StrokeKind::Inside}};
        // One slot takes several shapes and keeps their order: circle and rect both come out ahead
        // of the text, though they were set after it.
        p.set(frame, shapes);
    });
    const auto lines = h.ctx.shape_log().describe();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].rfind("circle", 0), 0U);
    EXPECT_EQ(lines[1].rfind("rect", 0), 0U);
    EXPECT_EQ(lines[2].rfind("text", 0), 0U);
}

TEST(Painter, OpacityScalesEveryChannelAndClipIsKept) {
    Harness h;
    h.frame([&](Ui& ui) {
        Painter p = ui.painter().with_clip_rect(Rect{{0, 0}, {10, 10}});
        p.set_opacity(0.5F);
        p.rect_filled(Rect{{0, 0}, {20, 20}}, {}, Color32::from_rgb(200, 100, 0));
    });
    const auto& layer = h.ctx.shape_log().layers()[0];
    ASSERT_EQ(layer.shapes.size(), 1U);
    EXPECT_EQ(layer.shapes[0].clip, (Rect{{0, 0}, {10, 10}}));
    // Colours are premultiplied, so half opacity scales the channels along with alpha: 200 becomes
    // 100, 100 becomes 50, and 255 becomes 127.5, rounded to 128.
    EXPECT_EQ(std::get<RectShape>(layer.shapes[0].shape).fill,
              Color32::from_rgba_premultiplied(100, 50, 0, 128));
}

TEST(Text, OneLineElidedAndWrapped) {
    Harness h;
    const FontId font{13.0F, FontFamily::Proportional, {}};
    h.frame([&](Ui& ui) {
        auto& ctx = ui.ctx();
        // The width of 10 is far too small for the text and must have no effect without wrapping.
        const Galley one = ctx.layout("Sequence number", font, TextWrap::None, 10.0F);
        ASSERT_EQ(one.row_count, 1U);
        EXPECT_FALSE(one.elided);
        EXPECT_EQ(ctx.row_text(ctx.rows(one)[0]), "Sequence number");
        // The natural width of the line; the cases below take their limits from it, whatever the
        // font.
        const float full = one.size.x;

        // A limit of exactly the natural width still fits: nothing is cut at equality.
        const Galley fits = ctx.layout("Sequence number", font, TextWrap::Elide, full);
        EXPECT_FALSE(fits.elided);
        EXPECT_EQ(ctx.row_text(ctx.rows(fits)[0]), "Sequence number");

        const Galley cut = ctx.layout("Sequence number", font, TextWrap::Elide, full * 0.5F);
        EXPECT_TRUE(cut.elided);
        const auto cut_text = ctx.row_text(ctx.rows(cut)[0]);
        // The ellipsis counts towards the limit, so the cut text and its mark together stay within
        // it.
        EXPECT_LE(cut.size.x, full * 0.5F);
        // Guards the subtraction of 3 below, which would wrap around on a shorter text. The
        // ellipsis is one character but three bytes in UTF-8.
        ASSERT_GE(cut_text.size(), 3U);
        EXPECT_EQ(cut_text.substr(cut_text.size() - 3), "\xE2\x80\xA6");
        // What stands before the ellipsis must be an unchanged beginning of the original.
        EXPECT_EQ(
            std::string_view("Sequence number").rfind(cut_text.substr(0, cut_text.size() - 3), 0),
            0U);

        // Too narrow for even one character: only the ellipsis.
        const Galley none = ctx.layout("Timestamp", font, TextWrap::Elide, 1.0F);
        EXPECT_EQ(ctx.row_text(ctx.rows(none)[0]), "\xE2\x80\xA6");

        const Galley wrapped = ctx.layout("one two three four", font, TextWrap::Wrap, full * 0.6F);
        EXPECT_GE(wrapped.row_count, 2U);
        std::string joined;
        for (const auto& row : ctx.rows(wrapped)) {
            EXPECT_LE(row.width, full * 0.6F + 0.01F);
            // Rows do not carry the blank they were broken at, so one is put back between them; a
            // lost or doubled word would show in the joined text.
            if (!joined.empty()) joined += ' ';
            joined += ctx.row_text(row);
        }
        EXPECT_EQ(joined, "one two three four");
        // Each row is as high as the font size, with no extra spacing between rows.
        EXPECT_EQ(wrapped.size.y, static_cast<float>(wrapped.row_count) * 13.0F);

        // A single word wider than the row is broken inside.
        const Galley word = ctx.layout("abcdefghijklmnop", font, TextWrap::Wrap, 20.0F);
        EXPECT_GE(word.row_count, 2U);
    });
}

// A word is kept whole at its punctuation: a file name such as ".odsession"
// goes to the next row entire, and only a word wider than the row is cut.
TEST(Text, WrapsAtBlanksOnly) {
    Harness h;
    const FontId font{13.0F, FontFamily::Proportional, {}};
    h.frame([&](Ui& ui) {
        auto& ctx = ui.ctx();
        const auto width = [&](std::string_view t) {
            return ctx.layout(t, font, TextWrap::None, 0.0F).size.x;
        };
        const auto rows_of = [&](std::string_view t, float w) {
            std::vector<std::string> out;
            for (const auto& row : ctx.rows(ctx.layout(t, font, TextWrap::Wrap, w)))
                out.emplace_back(ctx.row_text(row));
            return out;
        };
        // Room for the name, not for the word before it as well.
        const float room = width("PCAP/.odsession") + 1.0F;
        // Makes sure the case tests something: the start of the name up to its dot would fit
        // beside "Open", so a break at punctuation would be possible there. Only breaking at
        // blanks leaves "Open" alone in its row.
        ASSERT_LT(width("Open PCAP/."), room);
        EXPECT_EQ(rows_of("Open PCAP/.odsession file", room),
                  (std::vector<std::string>{"Open", "PCAP/.odsession", "file"}));
        // Text without blanks (Chinese) still fills its rows.
        const std::vector<std::string> cjk = rows_of("\u7f51\u7edc\u6444\u50cf\u673a\u8bca\u65ad",
                                                     width("\u7f51\u7edc\u6444") + 1.0F);
        // Seven characters at three to a row make rows of 3, 3 and 1; the extra point of width is
        // too little for a fourth.
        EXPECT_EQ(cjk.size(), 3U);
    });
}

TEST(Layout, RegionsPlaceItemsInTheirDirection) {
    Harness h;
    std::vector<Rect> down;
    std::vector<Rect> right;
    std::vector<Rect> left;
    h.frame([&](Ui& ui) {
        // Set before the children are made: both regions below use the 4 between their items
        // without setting it themselves.
        ui.set_item_spacing({4, 6});
        down.push_back(ui.allocate_space({50, 10}));
        down.push_back(ui.allocate_space({30, 10}));
        UiBuilder b;
        b.max_rect = Rect{{100, 100}, {300, 120}};
        b.layout = Layout::left_to_right(Align::Center);
        Ui row = ui.new_child(std::move(b));
        right.push_back(row.allocate_space({20, 10}));
        right.push_back(row.allocate_space({20, 20}));
        UiBuilder rb;
        rb.max_rect = Rect{{100, 200}, {300, 220}};
        rb.layout = Layout::right_to_left(Align::Min);
        Ui rtl = ui.new_child(std::move(rb));
        left.push_back(rtl.allocate_space({20, 10}));
        left.push_back(rtl.allocate_space({30, 10}));
        // Each item takes its width and a gap of 4, the last one too: 200 - 20 - 30 - 8 = 142 is
        // left.
        EXPECT_EQ(rtl.available_width(), 200.0F - 20.0F - 30.0F - 8.0F);
    });
    EXPECT_EQ(down[0], (Rect{{0, 0}, {50, 10}}));
    // The first item ends at 10 and the vertical spacing is 6, so this one starts at 16.
    EXPECT_EQ(down[1], (Rect{{0, 16}, {30, 26}}));
    // Centred across the row: a 10 high item in a 20 high region leaves 5 above, hence 105. The
    // next one fills the height and starts at 120 + 4 = 124.
    EXPECT_EQ(right[0], (Rect{{100, 105}, {120, 115}}));
    EXPECT_EQ(right[1], (Rect{{124, 100}, {144, 120}}));
    EXPECT_EQ(left[0], (Rect{{280, 200}, {300, 210}}));
    // Items run from the right edge inwards: the first takes 280 to 300, then a gap of 4, so this
    // one ends at 276 and starts at 246.
    EXPECT_EQ(left[1], (Rect{{246, 200}, {276, 210}}));
}

TEST(Layout, ChildrenSeeTheirAncestorsTagsAndAutoIdsRepeat) {
    Harness h;
    std::vector<Id> first;
    std::vector<Id> second;
    // Makes the same build function for either vector; it holds a reference, so the vector must
    // outlive the frame that runs it.
    auto build = [&](std::vector<Id>& ids) {
        return [&ids](Ui& ui) {
            UiBuilder b;
            b.id_salt = Id::from_text("scope");
            b.tags.emplace_back("ecomp-scoped-theme", std::any(42));
            Ui outer = ui.new_child(std::move(b));
            Ui inner = outer.new_child({});
            int found = 0;
            // Walks from the inner child, which has no tag itself, out to the root. It does not
            // stop at a match, so with nested tags of one name the outermost would win; here there
            // is one.
            for (const UiStackEntry* e = &inner.stack(); e != nullptr; e = e->parent) {
                if (const auto* tag = e->tag("ecomp-scoped-theme"))
                    found = std::any_cast<int>(*tag);
            }
            EXPECT_EQ(found, 42);
            ids.push_back(inner.next_auto_id());
            inner.skip_auto_ids(10);
            ids.push_back(inner.next_auto_id());
        };
    };
    h.frame(build(first));
    h.frame(build(second));
    // Both frames make the same calls in the same order and so get the same ids, which lets a
    // value stored under an automatic id be found again in the next frame.
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]);
}

}  // namespace
}  // namespace ondrel::gui
