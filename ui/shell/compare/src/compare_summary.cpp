/*
 * Draws the one-row result box of a comparison: icon and sentence on the left, count badges on the
 * right, and an accent bar over the box. The three counts pick one SummaryChoice, which sets icon,
 * colour and fill; compare_summary_sentence makes the same choice from the same counts, so wording
 * and colour agree. Everything is worked out before show_box runs, and the bar comes last because
 * it needs the rectangle that show_box returns.
 */
#include "compare_box.hpp"
#include "compare_texts.hpp"
#include "compare_views.hpp"
#include "compare_widgets.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::compare {

namespace {

constexpr float kIconSide = 14.0F;
constexpr float kRowHeight = 20.0F;
const gui::FontId kSentenceFont{12.0F, gui::FontFamily::Proportional, {}};

// Border leaves the switch and shares the final return, so a value outside the enum also ends up
// with the border colour.
gui::Color32 summary_colour(SummaryColour colour, const ecomp::ThemeTokens& tokens,
                            const analysis::AnalysisPalette& palette) {
    switch (colour) {
        case SummaryColour::Accent:
            return tokens.accent;
        case SummaryColour::Red:
            return palette.red;
        case SummaryColour::Emerald:
            return palette.emerald;
        case SummaryColour::Border:
            break;
    }
    return tokens.border;
}

}  // namespace

void show_compare_summary(gui::Ui& ui, const diagnosis::BaselineComparison& comparison) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const SummaryChoice choice =
        compare_summary_choice(comparison.improved, comparison.regressed, comparison.changed);
    const gui::Color32 colour =
        summary_colour(choice.colour, tokens, analysis::analysis_palette(tokens.dark));
    // Only tinted choices wash the box in their colour. With changes alone the bar and icon are
    // accent-coloured, yet the fill stays the plain surface.
    const gui::Color32 fill = choice.tinted ? ecomp::linear_fade(colour, 0.1F) : tokens.surface;
    // A border-coloured icon would vanish into the box's edge.
    const gui::Color32 icon_colour = colour == tokens.border ? tokens.text_muted : colour;
    // The drawing lambdas below hold these two by reference, so both must live until show_box
    // returns.
    const std::string sentence = compare_summary_sentence(catalog, comparison);
    const std::vector<CountBadge> badges = compare_count_badges(catalog, comparison);

    const ecomp::BoxLook look{fill, tokens.border, 7, gui::Margin{14.0F, 12.0F, 8.0F, 8.0F}};
    const gui::Rect box = ecomp::show_box(ui, look, {}, [&](gui::Ui& body) {
        show_split_row(
            body, kRowHeight, 6.0F,
            [&](gui::Ui& left) {
                left.set_item_spacing({7.0F, left.item_spacing().y});
                const gui::Rect icon =
                    left.allocate_exact_size({kIconSide, kIconSide}, gui::Sense::hover()).rect;
                gui::Painter painter = left.painter();
                (void)ecomp::paint_icon(choice.icon, painter, icon, icon_colour);
                (void)left.label_styled(sentence, kSentenceFont, tokens.text, gui::TextWrap::Elide);
            },
            [&](gui::Ui& right) {
                for (const CountBadge& badge : badges) {
                    (void)ecomp::show_badge(right, {badge.text, badge.tone});
                }
            });
    });
    // Takes the unadjusted colour, not icon_colour: when nothing differs, the bar matches the
    // border while the icon is muted.
    paint_accent_bar(ui, box, colour);
}

}  // namespace ondrel::compare
