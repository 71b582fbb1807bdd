// The KPI delta cards built from two sessions' measures, and the dialog's
// layout numbers. Every measure sits on a binary fraction, so the tolerance
// edges are exact (5.2 − 3.2 would not be 2.0).
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "compare_layout.hpp"
#include "compare_test_texts.hpp"
#include "kpi_cards.hpp"
#include "ondrel/ecomp/catalog.hpp"

namespace ondrel::compare {
namespace {

using ecomp::Tone;

// Builds the cards from measures set by hand and compares every text, tone and bar with literal
// results. Each table test varies one measure, leaves the others at their defaults and looks at
// that measure's card alone, picked by its index. The last two tests take whole sessions without
// media and the layout functions, which turn an available width or a row count into sizes.
ecomp::CatalogRef texts() {
    return testing::catalog_texts();
}

// Stands for a measure that could not be worked out. It is expected to print as a dash and to
// leave the tone neutral.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a card shows apart from its title, which TitlesInOrder checks. The table rows fill these
// fields by position, so a new field has to be added to every row.
struct Expect {
    std::string value;
    std::string delta;
    std::string detail;
    Tone tone;
    float bar_a;
    float bar_b;
};

void expect_card(const CompareKpiCard& card, const Expect& e, const std::string& name) {
    EXPECT_EQ(card.value, e.value) << name;
    EXPECT_EQ(card.delta, e.delta) << name;
    EXPECT_EQ(card.detail, e.detail) << name;
    EXPECT_EQ(card.tone, e.tone) << name;
    // Bars are quotients such as 1 / 1.0625, which a float cannot hold exactly, so they are
    // compared within a few units of the last place.
    EXPECT_FLOAT_EQ(card.bar_a, e.bar_a) << name;
    EXPECT_FLOAT_EQ(card.bar_b, e.bar_b) << name;
}

TEST(KpiCards, TitlesInOrder) {
    // The other tests pick a card by its index and rely on the order fixed here.
    const auto cards = build_compare_kpi_cards(texts(), KpiMeasures{}, KpiMeasures{});
    EXPECT_EQ(cards[0].title, "RTP LOSS");
    EXPECT_EQ(cards[1].title, "PEAK JITTER");
    EXPECT_EQ(cards[2].title, "FIRST IDR");
    EXPECT_EQ(cards[3].title, "CORRUPTED");
}

TEST(KpiCards, LossCard) {
    // A bar is its measure divided by the larger of the two: 1.0 beside 1.0625 gives 0.941 and 1.
    // A value that is not a number makes the tone neutral and leaves the other bar full. An
    // infinite B is different: it still counts as higher, hence Danger, but both bars are empty.
    const struct {
        const char* name;
        double a, b;
        Expect e;
    } cases[] = {
        // 0.00390625 points apart: inside the zero band, unsigned.
        {"tiny change",
         1.0,
         1.00390625,
         {"1.00%", "0.00%", "A 1.00%  →  B 1.00%", Tone::Neutral, 0.99610895F, 1.0F}},
        {"rise of 0.0625",
         1.0,
         1.0625,
         {"1.06%", "+0.06%", "A 1.00%  →  B 1.06%", Tone::Danger, 0.94117647F, 1.0F}},
        {"fall of 0.0625",
         1.0625,
         1.0,
         {"1.00%", "-0.06%", "A 1.06%  →  B 1.00%", Tone::Success, 1.0F, 0.94117647F}},
        {"zero beside positive",
         0.0,
         2.5,
         {"2.50%", "+2.50%", "A 0.00%  →  B 2.50%", Tone::Danger, 0.0F, 1.0F}},
        {"both zero",
         0.0,
         0.0,
         {"0.00%", "0.00%", "A 0.00%  →  B 0.00%", Tone::Neutral, 0.0F, 0.0F}},
        {"not a number", kNaN, 1.5, {"1.50%", "—", "A —  →  B 1.50%", Tone::Neutral, 0.0F, 1.0F}},
        {"B not a number", 1.5, kNaN, {"—", "—", "A 1.50%  →  B —", Tone::Neutral, 1.0F, 0.0F}},
        {"B infinite",
         1.5,
         std::numeric_limits<double>::infinity(),
         {"—", "—", "A 1.50%  →  B —", Tone::Danger, 0.0F, 0.0F}},
    };
    for (const auto& c : cases) {
        KpiMeasures a;
        KpiMeasures b;
        // The remaining measures stay equal on both sides, so only the card at index 0 carries the
        // case.
        a.loss_pct = c.a;
        b.loss_pct = c.b;
        expect_card(build_compare_kpi_cards(texts(), a, b)[0], c.e, c.name);
    }
}

TEST(KpiCards, JitterCard) {
    // The tolerance is inclusive: a rise of exactly 2.0 stays neutral and 2.125 is Danger. The
    // sign in the badge does not follow the tone, as +2.0 ms is still shown on the neutral card. A
    // change of 0.03125 prints as 0.0 ms without a sign. In the last row the larger value,
    // 0.0000625, is under the 0.0001 floor, so B gets no bar instead of a full one.
    const struct {
        const char* name;
        double a, b;
        Expect e;
    } cases[] = {
        {"rise of exactly 2.0",
         3.25,
         5.25,
         {"5.2 ms", "+2.0 ms", "A 3.2 ms  →  B 5.2 ms", Tone::Neutral, 0.61904764F, 1.0F}},
        {"rise of 2.125",
         3.25,
         5.375,
         {"5.4 ms", "+2.1 ms", "A 3.2 ms  →  B 5.4 ms", Tone::Danger, 0.60465115F, 1.0F}},
        {"fall of 2.125",
         5.375,
         3.25,
         {"3.2 ms", "-2.1 ms", "A 5.4 ms  →  B 3.2 ms", Tone::Success, 1.0F, 0.60465115F}},
        {"change inside the zero band",
         4.0,
         4.03125,
         {"4.0 ms", "0.0 ms", "A 4.0 ms  →  B 4.0 ms", Tone::Neutral, 0.99224806F, 1.0F}},
        {"equal",
         8.5,
         8.5,
         {"8.5 ms", "0.0 ms", "A 8.5 ms  →  B 8.5 ms", Tone::Neutral, 1.0F, 1.0F}},
        {"below the bar floor",
         0.0,
         0.0000625,
         {"0.0 ms", "0.0 ms", "A 0.0 ms  →  B 0.0 ms", Tone::Neutral, 0.0F, 0.0F}},
    };
    for (const auto& c : cases) {
        KpiMeasures a;
        KpiMeasures b;
        a.jitter_ms = c.a;
        b.jitter_ms = c.b;
        expect_card(build_compare_kpi_cards(texts(), a, b)[1], c.e, c.name);
    }
}

TEST(KpiCards, FirstIdrCard) {
    // A missing value and one that is not a number differ: without A the badge says NEW, but with
    // a NaN in A it is a dash and neutral. 25 ms is still within the tolerance, 25.5 is not. The
    // delta comes from the unrounded values, so the ties row shows 412 and 414 with +1.0 ms
    // between them.
    const struct {
        const char* name;
        std::optional<double> a, b;
        Expect e;
    } cases[] = {
        {"only B",
         std::nullopt,
         420.0,
         {"420 ms", "NEW", "A —  →  B 420 ms", Tone::Success, 0.0F, 1.0F}},
        {"only A",
         420.0,
         std::nullopt,
         {"—", "LOST", "A 420 ms  →  B —", Tone::Danger, 1.0F, 0.0F}},
        {"neither",
         std::nullopt,
         std::nullopt,
         {"—", "—", "A —  →  B —", Tone::Neutral, 0.0F, 0.0F}},
        {"25 ms later",
         400.0,
         425.0,
         {"425 ms", "+25.0 ms", "A 400 ms  →  B 425 ms", Tone::Neutral, 0.94117647F, 1.0F}},
        {"25.5 ms later",
         400.0,
         425.5,
         {"426 ms", "+25.5 ms", "A 400 ms  →  B 426 ms", Tone::Danger, 0.94007051F, 1.0F}},
        {"faster",
         500.0,
         250.0,
         {"250 ms", "-250.0 ms", "A 500 ms  →  B 250 ms", Tone::Success, 1.0F, 0.5F}},
        // A tie rounds to even in the whole-number texts.
        {"ties",
         412.5,
         413.5,
         {"414 ms", "+1.0 ms", "A 412 ms  →  B 414 ms", Tone::Neutral, 0.99758162F, 1.0F}},
        {"not a number",
         kNaN,
         300.0,
         {"300 ms", "—", "A —  →  B 300 ms", Tone::Neutral, 0.0F, 1.0F}},
    };
    for (const auto& c : cases) {
        KpiMeasures a;
        KpiMeasures b;
        a.first_idr_ms = c.a;
        b.first_idr_ms = c.b;
        expect_card(build_compare_kpi_cards(texts(), a, b)[2], c.e, c.name);
    }
}

TEST(KpiCards, CorruptedCard) {
    // There is no tolerance for counts: one more corrupted frame is already Danger. The totals are
    // shown but not compared, so 4 of 100 beside 4 of 120 is neutral with two full bars. In the
    // last row the difference fills all 64 bits; held in a signed 64-bit number it would read as
    // -1.
    const struct {
        const char* name;
        std::uint64_t a, a_total, b, b_total;
        Expect e;
    } cases[] = {
        {"fewer",
         3,
         250,
         1,
         250,
         {"1 / 250", "-2", "A 3/250  →  B 1/250", Tone::Success, 1.0F, 0.33333334F}},
        {"one more", 0, 90, 1, 90, {"1 / 90", "+1", "A 0/90  →  B 1/90", Tone::Danger, 0.0F, 1.0F}},
        {"same",
         4,
         100,
         4,
         120,
         {"4 / 120", "0", "A 4/100  →  B 4/120", Tone::Neutral, 1.0F, 1.0F}},
        {"none in an empty session",
         0,
         0,
         0,
         0,
         {"0 / 0", "0", "A 0/0  →  B 0/0", Tone::Neutral, 0.0F, 0.0F}},
        {"far apart counts do not wrap",
         0,
         1,
         18446744073709551615ULL,
         18446744073709551615ULL,
         {"18446744073709551615 / 18446744073709551615", "+18446744073709551615",
          "A 0/1  →  B 18446744073709551615/18446744073709551615", Tone::Danger, 0.0F, 1.0F}},
    };
    for (const auto& c : cases) {
        KpiMeasures a;
        KpiMeasures b;
        a.corrupted = c.a;
        a.frames = c.a_total;
        b.corrupted = c.b;
        b.frames = c.b_total;
        expect_card(build_compare_kpi_cards(texts(), a, b)[3], c.e, c.name);
    }
}

TEST(KpiCards, FromSessionsWithoutMediaAllCardsAreNeutral) {
    // Takes the overload for sessions, so the step from a session to its measures is covered as
    // well.
    const model::StreamSession empty = model::StreamSession::empty();
    for (const CompareKpiCard& card : build_compare_kpi_cards(texts(), empty, empty)) {
        EXPECT_EQ(card.tone, Tone::Neutral) << card.title;
        EXPECT_EQ(card.bar_a, 0.0F) << card.title;
        EXPECT_EQ(card.bar_b, 0.0F) << card.title;
        // A share worked out over zero frames could be NaN; it must not reach the text as a
        // number.
        EXPECT_EQ(card.detail.find("nan"), std::string::npos) << card.title;
    }
}

TEST(CompareLayout, WidthsFollowTheAvailableSpace) {
    // 778 less the 42 in the middle leaves 736, or 368 a side. With 779 each half would be 368.5:
    // the left is rounded down and the right takes the rest, so the columns still fill the width.
    // Below the minimum of 239 a side they stop shrinking and come out wider than the space given.
    EXPECT_EQ(compare_header_columns(778.0F), (HeaderColumns{368.0F, 42.0F, 368.0F}));
    EXPECT_EQ(compare_header_columns(779.0F), (HeaderColumns{368.0F, 42.0F, 369.0F}));
    EXPECT_EQ(compare_header_columns(300.0F), (HeaderColumns{239.0F, 42.0F, 239.0F}));
    // A width that is not a number falls back to the minimum instead of spreading into the layout.
    EXPECT_EQ(compare_header_columns(std::nanf("")), (HeaderColumns{239.0F, 42.0F, 239.0F}));
    EXPECT_EQ(compare_card_content_width(368.0F), 342.0F);
    EXPECT_EQ(compare_card_content_width(100.0F), 120.0F);

    // The first number is the width of the first three cards, the second that of the last. 3 × 188
    // + 190 is 754, which leaves 24 of 778 for the three gaps; the last card takes what rounding
    // down left over.
    EXPECT_EQ(compare_kpi_widths(778.0F), (KpiWidths{188.0F, 190.0F}));
    EXPECT_EQ(compare_kpi_widths(400.0F), (KpiWidths{124.0F, 124.0F}));
    EXPECT_EQ(compare_kpi_widths(781.5F), (KpiWidths{189.0F, 190.5F}));
    EXPECT_EQ(compare_kpi_content_width(188.0F), 168.0F);
    EXPECT_EQ(compare_kpi_content_width(100.0F), 90.0F);
    EXPECT_EQ(compare_kpi_strip_width(188.0F), 166.0F);
    EXPECT_EQ(compare_kpi_strip_width(70.0F), 60.0F);

    // The same rule with a gap of 10: 729 splits into 364 and 365, and neither side goes below
    // 225.
    EXPECT_EQ(compare_step_widths(738.0F), (StepWidths{364.0F, 364.0F}));
    EXPECT_EQ(compare_step_widths(739.0F), (StepWidths{364.0F, 365.0F}));
    EXPECT_EQ(compare_step_widths(300.0F), (StepWidths{225.0F, 225.0F}));
    // The space left of the centred buttons: 738 less 2 × 192 leaves 354 for them. At 300 they no
    // longer fit, and the lead stops at 0 instead of going negative.
    EXPECT_EQ(compare_buttons_lead(738.0F), 192.0F);
    EXPECT_EQ(compare_buttons_lead(739.01F), 192.5F);  // 192.505 on the 1/32 grid
    EXPECT_EQ(compare_buttons_lead(300.0F), 0.0F);

    // The heights grow by 21.5 a row on top of 4, between 96 and 230: 5 rows give 111.5 and 10
    // give 219, while 4 rows would give 90 and are raised to 96, and 11 would give 240.5 and are
    // cut to 230.
    const struct {
        std::size_t rows;
        float height;
    } bodies[] = {{0, 96.0F}, {4, 96.0F}, {5, 111.5F}, {10, 219.0F}, {11, 230.0F}, {400, 230.0F}};
    for (const auto& b : bodies) EXPECT_EQ(compare_table_body_height(b.rows), b.height) << b.rows;
}

}  // namespace
}  // namespace ondrel::compare
