/*
 * Builds and draws four cards that compare a baseline session A with the active session B: packet
 * loss, jitter, time to first IDR and corrupted frames. kpi_measures pulls the raw numbers from a
 * session, build_compare_kpi_cards turns two sets of them into finished texts, tones and bar
 * fractions, and the show functions only lay these out and paint them. For all four measures a
 * lower number is better, which kpi_tone relies on. Both bars of a card are scaled to the larger
 * of its two values, so bar lengths can't be compared between cards.
 */
#include "kpi_cards.hpp"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "compare_box.hpp"
#include "compare_layout.hpp"
#include "compare_widgets.hpp"
#include "ondrel/analysis/numbers.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::compare {

namespace keys = i18n::keys;
using ecomp::Tone;

namespace {

constexpr std::string_view kDash = "—";
constexpr std::string_view kArrow = "  →  ";
// Each tolerance is in its measure's own unit: percentage points, milliseconds, milliseconds and
// frames.
constexpr double kLossTolerance = 0.05;
constexpr double kJitterTolerance = 2.0;
constexpr double kIdrTolerance = 25.0;
constexpr double kCorruptTolerance = 0.5;
constexpr float kCardHeight = 90.0F;
constexpr float kStripHeight = 10.0F;
constexpr float kTrackHeight = 3.5F;
// The upper track covers 0 to 3.5 and the lower 5.5 to 9, which leaves a gap of 2 and stays within
// kStripHeight.
constexpr float kLowerTrackTop = 5.5F;
constexpr float kMinBar = 3.0F;
constexpr float kBadgeRowHeight = 20.0F;

const gui::FontId kTitleFont{10.5F, gui::FontFamily::Proportional, {}};
const gui::FontId kValueFont{17.5F, gui::FontFamily::Monospace, {}};
const gui::FontId kDetailFont{10.0F, gui::FontFamily::Proportional, {}};

// "{:.N}{suffix}", or a dash alone for a measure that is not a number.
std::string measure_text(double value, int decimals, std::string_view suffix) {
    // Infinities become the dash as well, not just NaN.
    if (!std::isfinite(value)) return std::string(kDash);
    return text::format_fixed(value, decimals).append(suffix);
}

// The change: unsigned zero inside the zero band, else signed.
std::string delta_text(double d, int decimals, double zero_band, std::string_view suffix) {
    // Has to come before the band test: a NaN fails that comparison and would go on to be
    // formatted as a signed number.
    if (!std::isfinite(d)) return std::string(kDash);
    // The cards pass half of the last printed digit as the band. With two decimals and 0.005, a
    // change of 0.004 reads "0.00%" and doesn't get a sign in front of a zero.
    if (std::fabs(d) < zero_band) return text::format_fixed(0.0, decimals).append(suffix);
    return text::format_fixed_signed(d, decimals).append(suffix);
}

// How a card writes and judges its measure.
struct MeasureFormat {
    int decimals = 0;
    std::string_view suffix;
    double zero_band = 0.0;  // changes below this read as an unsigned zero
    double tolerance = 0.0;  // changes up to this are Neutral
};

// The large value is B's, and the change is B minus A. Text and tone use separate limits: a loss
// change of 0.03 is printed as a signed number because it exceeds the 0.005 band, yet stays
// Neutral under the 0.05 tolerance.
CompareKpiCard measured_card(std::string_view title, double a, double b, const MeasureFormat& f) {
    CompareKpiCard card;
    card.title = title;
    card.value = measure_text(b, f.decimals, f.suffix);
    card.delta = delta_text(b - a, f.decimals, f.zero_band, f.suffix);
    card.detail = fmt::format("A {}{}B {}", measure_text(a, f.decimals, f.suffix), kArrow,
                              measure_text(b, f.decimals, f.suffix));
    card.tone = kpi_tone(a, b, f.tolerance);
    const BarFractions bars = kpi_bar_fractions(a, b);
    card.bar_a = bars.a;
    card.bar_b = bars.b;
    return card;
}

std::string idr_side(const std::optional<double>& ms) {
    return ms ? measure_text(*ms, 0, " ms") : std::string(kDash);
}

// Either session may lack a first IDR, so a numeric change exists only when both have one. A time
// that appears only in B counts as a gain, one that appears only in A as a loss, whatever its
// size.
CompareKpiCard idr_card(const ecomp::CatalogRef& catalog, const std::optional<double>& a,
                        const std::optional<double>& b) {
    CompareKpiCard card;
    card.title = catalog.lookup(keys::cmp_kpi_idr);
    card.value = idr_side(b);
    card.detail = fmt::format("A {}{}B {}", idr_side(a), kArrow, idr_side(b));
    if (a && b) {
        card.delta = delta_text(*b - *a, 1, 0.05, " ms");
        card.tone = kpi_tone(*a, *b, kIdrTolerance);
    } else if (b) {
        card.delta = "NEW";
        card.tone = Tone::Success;
    } else if (a) {
        card.delta = "LOST";
        card.tone = Tone::Danger;
    } else {
        // The tone is left at the card's default here, as there is nothing to judge.
        card.delta = std::string(kDash);
    }
    // A missing time counts as 0 and so gets no bar: with A missing and B at 400 the fractions are
    // 0 and 1.
    const BarFractions bars = kpi_bar_fractions(a.value_or(0.0), b.value_or(0.0));
    card.bar_a = bars.a;
    card.bar_b = bars.b;
    return card;
}

// B − A of two counts with its sign, "0" when equal.
std::string count_delta(std::uint64_t a, std::uint64_t b) {
    if (a == b) return "0";
    // The counts are unsigned, so the smaller is always taken from the larger and the sign is
    // written by hand: 5 to 3 gives "-2" where b - a would wrap around.
    return b > a ? fmt::format("+{}", b - a) : fmt::format("-{}", a - b);
}

gui::Color32 tone_colour(Tone tone, const analysis::AnalysisPalette& palette,
                         const ecomp::ThemeTokens& tokens) {
    switch (tone) {
        case Tone::Success:
            return palette.emerald;
        case Tone::Warning:
            return palette.amber;
        case Tone::Danger:
            return palette.red;
        // Neutral lands here, so a card without a notable change has an accent-coloured B bar.
        default:
            return tokens.accent;
    }
}

void paint_bar_strip(gui::Ui& ui, const CompareKpiCard& card, float width, gui::Color32 a_colour,
                     gui::Color32 b_colour, gui::Color32 track) {
    const gui::Rect strip = ui.allocate_exact_size({width, kStripHeight}, gui::Sense::hover()).rect;
    gui::Painter painter = ui.painter();
    const auto paint_track = [&](float top, float fraction, gui::Color32 colour) {
        const gui::Rect lane{{strip.min.x, strip.min.y + top},
                             {strip.max.x, strip.min.y + top + kTrackHeight}};
        painter.rect_filled(lane, gui::CornerRadius::same(2), track);
        // Written as a negated test so that NaN is skipped along with 0 and below; the empty track
        // stays visible.
        if (!(fraction > 0.0F)) return;
        // Keeps a tiny share visible: 0.01 of a 150 wide strip would be 1.5, and is drawn as 3.
        const float length = std::max(fraction * width, kMinBar);
        painter.rect_filled(gui::Rect{lane.min, {lane.min.x + length, lane.max.y}},
                            gui::CornerRadius::same(2), colour);
    };
    paint_track(0.0F, card.bar_a, a_colour);
    paint_track(kLowerTrackTop, card.bar_b, b_colour);
}

}  // namespace

KpiMeasures kpi_measures(const model::StreamSession& session) {
    // The values are matched by position, so their order has to follow KpiMeasures.
    return {model::loss_ratio_pct(session), model::max_jitter_ms(session),
            session.video_spec.time_to_first_idr_ms, session.video_spec.corrupted_frames,
            session.video_spec.total_frames};
}

Tone kpi_tone(double a, double b, double tolerance) {
    const double d = b - a;
    // The tolerance itself still counts as Neutral: with 2.0, jitter going from 10 to 12 is
    // Neutral and 10 to 12.5 is Danger. Without the NaN test an unknown change would fail both
    // comparisons and come out as Success.
    if (std::isnan(d) || std::fabs(d) <= tolerance) return Tone::Neutral;
    return b > a ? Tone::Danger : Tone::Success;
}

BarFractions kpi_bar_fractions(double a, double b) {
    // Starting from 0 means negative values can't become the scale either.
    double m = 0.0;
    for (const double v : {a, b}) {
        if (v > m) m = v;  // false for NaN
    }
    // Two values at or near 0 have no useful scale, and dividing by m could divide by 0, so the
    // default fractions are returned.
    if (m <= 0.0001) return {};
    // For 2 and 8 the scale is 8 and the fractions are 0.25 and 1.
    return {static_cast<float>(analysis::clamp_number(a / m, 0.0, 1.0)),
            static_cast<float>(analysis::clamp_number(b / m, 0.0, 1.0))};
}

std::array<CompareKpiCard, 4> build_compare_kpi_cards(const ecomp::CatalogRef& catalog,
                                                      const KpiMeasures& a, const KpiMeasures& b) {
    std::array<CompareKpiCard, 4> cards;

    // The braces fill MeasureFormat in order: decimals, suffix, zero band, tolerance.
    cards[0] = measured_card(catalog.lookup(keys::cmp_kpi_loss), a.loss_pct, b.loss_pct,
                             {2, "%", 0.005, kLossTolerance});
    cards[1] = measured_card(catalog.lookup(keys::cmp_kpi_jitter), a.jitter_ms, b.jitter_ms,
                             {1, " ms", 0.05, kJitterTolerance});
    cards[2] = idr_card(catalog, a.first_idr_ms, b.first_idr_ms);

    // Filled in by hand because counts are written as whole numbers, each with its frame total;
    // only the tone and bars use them as doubles.
    CompareKpiCard& corrupt = cards[3];
    corrupt.title = catalog.lookup(keys::cmp_kpi_corrupt);
    corrupt.value = fmt::format("{} / {}", b.corrupted, b.frames);
    corrupt.delta = count_delta(a.corrupted, b.corrupted);
    corrupt.detail =
        fmt::format("A {}/{}{}B {}/{}", a.corrupted, a.frames, kArrow, b.corrupted, b.frames);
    const auto ca = static_cast<double>(a.corrupted);
    const auto cb = static_cast<double>(b.corrupted);
    // Counts move in whole steps, so a tolerance of 0.5 lets a single frame more or less change
    // the tone.
    corrupt.tone = kpi_tone(ca, cb, kCorruptTolerance);
    const BarFractions corrupt_bars = kpi_bar_fractions(ca, cb);
    corrupt.bar_a = corrupt_bars.a;
    corrupt.bar_b = corrupt_bars.b;
    return cards;
}

std::array<CompareKpiCard, 4> build_compare_kpi_cards(const ecomp::CatalogRef& catalog,
                                                      const model::StreamSession& a,
                                                      const model::StreamSession& b) {
    return build_compare_kpi_cards(catalog, kpi_measures(a), kpi_measures(b));
}

void show_compare_kpi_cards(gui::Ui& ui, const model::StreamSession& baseline,
                            const model::StreamSession& active) {
    const std::array<CompareKpiCard, 4> cards =
        build_compare_kpi_cards(i18n::product_catalog(ui.ctx()), baseline, active);
    const KpiWidths widths = compare_kpi_widths(ui.available_width());
    show_row(ui, 8.0F, kCardHeight, [&](gui::Ui& row) {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // The last card has a width of its own; the others share one.
            show_compare_kpi_card(row, cards[i], i + 1 < cards.size() ? widths.card : widths.last);
        }
    });
}

void show_compare_kpi_card(gui::Ui& ui, const CompareKpiCard& card, float width) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    const gui::Color32 colour = tone_colour(card.tone, palette, tokens);
    // A faint veil over the surface: white in the dark theme, a dark shade in the light one.
    const gui::Color32 track = tokens.dark
                                   ? gui::Color32::from_rgba_unmultiplied(255, 255, 255, 16)
                                   : gui::Color32::from_rgba_unmultiplied(0x0F, 0x17, 0x2A, 16);
    show_area(ui, {width, kCardHeight}, [&](gui::Ui& area) {
        // The 8 above and 8 below add up with the content height of 74 to the 90 of kCardHeight;
        // change these together.
        const ecomp::BoxLook look{tokens.surface, tokens.border, 8,
                                  gui::Margin{10.0F, 10.0F, 8.0F, 8.0F}};
        (void)ecomp::show_box(
            area, look,
            ecomp::box_size_around(gui::Vec2{compare_kpi_content_width(width), 74.0F}, look.margin),
            [&](gui::Ui& body) {
                body.set_item_spacing({body.item_spacing().x, 4.0F});
                show_split_row(
                    body, kBadgeRowHeight, 6.0F,
                    [&](gui::Ui& left) {
                        (void)left.label_styled(card.title, kTitleFont, tokens.text_muted,
                                                gui::TextWrap::Elide);
                    },
                    [&](gui::Ui& right) {
                        (void)ecomp::show_badge(right, {card.delta, card.tone});
                    });
                (void)body.label_styled(card.value, kValueFont, tokens.text, gui::TextWrap::Elide);
                // A's bar is amber on every card, while B's takes the colour of the verdict, the
                // same tone the delta badge is given.
                paint_bar_strip(body, card, compare_kpi_strip_width(width),
                                ecomp::linear_fade(palette.amber, 0.85F), colour, track);
                (void)body.label_styled(card.detail, kDetailFont, tokens.text_muted,
                                        gui::TextWrap::Elide);
            });
    });
}

}  // namespace ondrel::compare
