// The layout checker of the test harness on tiny hand-built frames: what it
// reports, and the look-alikes it leaves alone.
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ondrel/test_support/layout_check.hpp"

namespace ondrel::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::layout_offences;
using testing::LayoutAllowance;
using testing::LayoutCheck;
using testing::LayoutRule;

constexpr Color32 kInk = Color32::from_rgb(230, 230, 230);
constexpr Color32 kFill = Color32::from_rgb(40, 40, 40);

// One frame's shapes, written as the painters would write them.
class Frame {
  public:
    explicit Frame(LayerId layer = LayerId{}) : layer_(layer) {}

    Frame& rect(Rect r, Rect clip = Rect::everything()) {
        log_.layer(layer_).shapes.push_back({clip, RectShape{r, {}, kFill, {}, {}}});
        return *this;
    }
    Frame& outline(Rect r) {
        log_.layer(layer_).shapes.push_back(
            {Rect::everything(), RectShape{r, {}, Color32::transparent(), Stroke{1.0F, kInk}, {}}});
        return *this;
    }
    // A run of `width` points at `pos`, 14 points high.
    Frame& text(std::string_view s, Vec2 pos, float width, Rect clip = Rect::everything(),
                Color32 color = kInk) {
        auto& shapes = log_.layer(layer_).shapes;
        const PoolRange range = log_.add_text(s);
        TextShape t;
        t.pos = pos;
        t.text = range;
        t.font_size = 14.0F;
        t.color = color;
        t.width = width;
        shapes.push_back({clip, t});
        return *this;
    }
    Frame& on(LayerId layer) {
        layer_ = layer;
        return *this;
    }
    std::vector<std::string> offences(const LayoutCheck& check = {}) {
        log_.finish_pass();
        return layout_offences(log_, check);
    }

  private:
    ShapeLog log_;
    LayerId layer_;
};

constexpr Rect kButton{{10.0F, 10.0F}, {110.0F, 40.0F}};

TEST(LayoutCheck, AcceptsTextsInsideTheirBoxesAndClips) {
    Frame f;
    f.rect(Rect{{0.0F, 0.0F}, {800.0F, 600.0F}})  // the window's background
        .rect(kButton)
        .text("Open", {20.0F, 18.0F}, 40.0F, Rect{{0.0F, 0.0F}, {800.0F, 600.0F}})
        .outline(Rect{{200.0F, 10.0F}, {300.0F, 40.0F}})
        .text("Field", {205.0F, 18.0F}, 94.5F)   // within the tolerance
        .text("Beside", {120.0F, 18.0F}, 60.0F)  // on the window only, inside it
        // Two rows of a wrapped paragraph touch without overlapping.
        .text("first row", {400.0F, 100.0F}, 80.0F)
        .text("second row", {400.0F, 114.0F}, 90.0F);
    EXPECT_THAT(f.offences(), ElementsAre());
}

TEST(LayoutCheck, ReportsATextRunningPastItsButton) {
    Frame f;
    f.rect(kButton).text("Sprache der Oberfläche", {20.0F, 18.0F}, 150.0F);
    EXPECT_THAT(f.offences(),
                ElementsAre("text 'Sprache der Oberfläche' (20.0,18.0)-(170.0,32.0) runs past "
                            "rect (10.0,10.0)-(110.0,40.0) by 60.0"));
}

TEST(LayoutCheck, MeasuresAgainstTheInnermostBoxPaintedBeforeTheText) {
    const Rect card{{0.0F, 0.0F}, {400.0F, 200.0F}};
    // Inside its card but past the button it starts in.
    Frame inner;
    inner.rect(card).rect(kButton).text("Durchsuchen", {20.0F, 18.0F}, 120.0F);
    EXPECT_THAT(inner.offences(),
                ElementsAre(HasSubstr("runs past rect (10.0,10.0)-(110.0,40.0)")));
    // A rect painted after the text (a highlight over it) is not its box.
    Frame after;
    after.rect(card).text("Durchsuchen", {20.0F, 18.0F}, 120.0F).rect(kButton);
    EXPECT_THAT(after.offences(), ElementsAre());
    // A CJK row taller than its strip leaves it at the bottom.
    Frame tall;
    tall.rect(Rect{{10.0F, 10.0F}, {300.0F, 26.0F}}).text("ライブプローブ", {14.0F, 14.0F}, 90.0F);
    EXPECT_THAT(tall.offences(), ElementsAre(HasSubstr("by 2.0")));
}

// A footer whose buttons grew with their labels: the last one leaves the
// dialog, its text still inside it.
TEST(LayoutCheck, ReportsAButtonPushedOutOfItsDialog) {
    const Rect dialog{{100.0F, 100.0F}, {500.0F, 400.0F}};
    Frame f;
    f.rect(Rect{{0.0F, 0.0F}, {800.0F, 600.0F}})
        .rect(dialog)
        .rect(Rect{{300.0F, 350.0F}, {420.0F, 380.0F}})
        .text("Beispiel-Trace laden", {310.0F, 358.0F}, 100.0F)
        .rect(Rect{{430.0F, 350.0F}, {560.0F, 380.0F}})
        .text("Live-Prüfung", {440.0F, 358.0F}, 110.0F);
    EXPECT_THAT(f.offences(), ElementsAre("text 'Live-Prüfung' (440.0,358.0)-(550.0,372.0) sits "
                                          "in rect (430.0,350.0)-(560.0,380.0) that runs past rect "
                                          "(100.0,100.0)-(500.0,400.0) by 60.0"));
}

TEST(LayoutCheck, ReportsATextRunningIntoTheButtonBesideIt) {
    const Rect card{{0.0F, 0.0F}, {400.0F, 200.0F}};
    Frame f;
    f.rect(card)
        .text("Diagramme de séquence", {20.0F, 60.0F}, 130.0F)
        .rect(Rect{{140.0F, 56.0F}, {200.0F, 78.0F}})  // a badge after the title
        .rect(Rect{{20.0F, 75.0F}, {300.0F, 76.0F}});  // a rule under it
    EXPECT_THAT(f.offences(), ElementsAre("text 'Diagramme de séquence' (20.0,60.0)-(150.0,74.0) "
                                          "runs into rect (140.0,56.0)-(200.0,78.0)"));
}

// A list scrolled part way: its last row shows only in part, and under that
// part lies the card of the next row, wholly hidden by the list's clip.
TEST(LayoutCheck, JudgesAPartlyScrolledRowByWhatShows) {
    const Rect list{{0.0F, 0.0F}, {300.0F, 100.0F}};
    Frame f;
    f.rect(Rect{{10.0F, 100.0F}, {100.0F, 130.0F}}, list)
        .text("A long row of findings that wraps later", {20.0F, 94.0F}, 250.0F, list);
    EXPECT_THAT(f.offences(), ElementsAre());
}

TEST(LayoutCheck, ReportsOverlappingTextsButNotATextsShadow) {
    Frame f;
    f.text("Kameras", {10.0F, 10.0F}, 60.0F)
        .text("Einstellungen", {60.0F, 12.0F}, 90.0F)
        .text("Echo", {300.0F, 10.0F}, 30.0F)
        .text("Echo", {301.0F, 11.0F}, 30.0F);
    EXPECT_THAT(f.offences(), ElementsAre(HasSubstr("text 'Kameras' (10.0,10.0)-(70.0,24.0) "
                                                    "overlaps text 'Einstellungen'")));
    // Texts of different layers (a popup over the window) do not meet.
    Frame layers;
    layers.text("Kameras", {10.0F, 10.0F}, 60.0F)
        .on(LayerId{Order::Foreground, Id{}})
        .text("Einstellungen", {60.0F, 12.0F}, 90.0F);
    EXPECT_THAT(layers.offences(), ElementsAre());
}

TEST(LayoutCheck, ReportsSidewaysCutsAndVerticalOnesWhenAsked) {
    const Rect area{{0.0F, 0.0F}, {200.0F, 100.0F}};
    Frame f;
    f.text("Zu lange Beschriftung", {150.0F, 10.0F}, 90.0F, area)
        .text("Row at the bottom edge", {10.0F, 92.0F}, 120.0F, area)
        .text("Scrolled away", {10.0F, 300.0F}, 120.0F, area)
        .text("Faded out", {10.0F, 40.0F}, 500.0F, area, Color32::transparent());
    EXPECT_THAT(f.offences(), ElementsAre("text 'Zu lange Beschriftung' (150.0,10.0)-(240.0,24.0) "
                                          "is cut by its clip (0.0,0.0)-(200.0,100.0) by 40.0"));
    // A button cut at the card's edge, though its label ends before it.
    Frame button;
    button.rect(Rect{{120.0F, 40.0F}, {210.0F, 70.0F}}, area)
        .text("Prüfen", {130.0F, 48.0F}, 40.0F, area);
    EXPECT_THAT(button.offences(), ElementsAre(HasSubstr("sits in rect (120.0,40.0)-(210.0,70.0) "
                                                         "cut by its clip (0.0,0.0)-(200.0,100.0) "
                                                         "by 10.0")));
    LayoutCheck vertical;
    vertical.vertical_clip = true;
    Frame g;
    g.text("Row at the bottom edge", {10.0F, 92.0F}, 120.0F, area);
    EXPECT_THAT(g.offences(vertical), ElementsAre(HasSubstr("by 6.0")));
}

// A read-out pushed past the chart's card, a label pushed left of its
// panel: nothing of them shows, so the cut rule alone would never see them.
TEST(LayoutCheck, ReportsATextLyingWhollyOutsideItsClip) {
    const Rect card{{0.0F, 0.0F}, {200.0F, 100.0F}};
    Frame f;
    f.text("Inside", {10.0F, 10.0F}, 50.0F, card)
        .text("12 lost", {205.0F, 40.0F}, 40.0F, card)
        .text("rtsp://us", {-60.0F, 60.0F}, 50.0F, card)
        .text("Scrolled away", {10.0F, 300.0F}, 120.0F, card)
        .text("Faded out", {300.0F, 40.0F}, 50.0F, card, Color32::transparent());
    EXPECT_THAT(f.offences(),
                ElementsAre("text '12 lost' (205.0,40.0)-(245.0,54.0) lies wholly outside its "
                            "clip (0.0,0.0)-(200.0,100.0)",
                            "text 'rtsp://us' (-60.0,60.0)-(-10.0,74.0) lies wholly outside its "
                            "clip (0.0,0.0)-(200.0,100.0)"));
    // Rows scrolled out count where vertical cuts are asked for; an allowance
    // excuses one text as it does a cut.
    LayoutCheck check;
    check.vertical_clip = true;
    check.allow.push_back(
        LayoutAllowance{"12 lost", LayoutRule::Clip, "beside the card on purpose"});
    EXPECT_THAT(f.offences(check),
                ElementsAre(HasSubstr("'rtsp://us'"), HasSubstr("'Scrolled away'")));
}

// A frame that drew nothing, or another screen than the one meant, has no
// offence to show: the checker says so instead of passing it.
TEST(LayoutCheck, ReportsAFrameWithoutTextOrWithoutTheScreensTexts) {
    const Rect area{{0.0F, 0.0F}, {400.0F, 300.0F}};
    Frame empty;
    empty.rect(area);
    EXPECT_THAT(empty.offences(), ElementsAre(HasSubstr("no text is drawn in")));

    const auto frame = [&] {
        Frame f;
        f.rect(area)
            .text("Einstellungen", {10.0F, 10.0F}, 90.0F, area)
            .text("Übernehmen & speichern", {10.0F, 200.0F}, 150.0F, area)
            .text("Sprache", {500.0F, 10.0F}, 60.0F, area);  // clipped away
        return f;
    };
    LayoutCheck german;
    german.expect = {"Einstellungen", "speichern"};  // within a text will do
    EXPECT_THAT(frame().offences(german), ElementsAre(HasSubstr("'Sprache'")));
    // Still English, or a text only outside the region or its clip: not drawn.
    LayoutCheck check;
    check.region = Rect{{0.0F, 0.0F}, {400.0F, 100.0F}};
    check.expect = {"Preferences", "Einstellungen", "Übernehmen & speichern", "Sprache"};
    EXPECT_THAT(frame().offences(check), ElementsAre("text 'Preferences' is not drawn",
                                                     "text 'Übernehmen & speichern' is not drawn",
                                                     "text 'Sprache' is not drawn"));
    // A title cut with "…" is known by its start, whole characters of it.
    EXPECT_EQ(testing::text_start("Фильтр: seq, SSRC", 3), "Фил");
    EXPECT_EQ(testing::text_start("Sprache", 20), "Sprache");
    LayoutCheck elsewhere;
    elsewhere.region = Rect{{600.0F, 0.0F}, {800.0F, 100.0F}};
    EXPECT_THAT(frame().offences(elsewhere), ElementsAre(HasSubstr("no text is drawn in")));
}

TEST(LayoutCheck, AllowancesExcuseOneTextFromOneRuleAndRegionsNarrowTheCheck) {
    const auto frame = [] {
        Frame f;
        f.rect(kButton)
            .text("⟳", {15.0F, 18.0F}, 120.0F)
            .text("Kameras", {300.0F, 10.0F}, 60.0F)
            .text("Einstellungen", {320.0F, 12.0F}, 90.0F);
        return f;
    };
    LayoutCheck check;
    check.allow.push_back(
        LayoutAllowance{"⟳", LayoutRule::Box, "a glyph centred over the button on purpose"});
    EXPECT_THAT(frame().offences(check), ElementsAre(HasSubstr("overlaps")));
    check.allow.push_back(LayoutAllowance{"⟳", LayoutRule::Overlap, "the wrong rule"});
    EXPECT_THAT(frame().offences(check), ElementsAre(HasSubstr("overlaps")));
    LayoutCheck left;
    left.region = Rect{{0.0F, 0.0F}, {200.0F, 200.0F}};
    EXPECT_THAT(frame().offences(left), ElementsAre(HasSubstr("runs past")));
}

}  // namespace
}  // namespace ondrel::gui
