/*
 * Draws the chart card's content from top to bottom and turns clicks into changes of the draft or
 * into an action. The chart is painted from the draft's window and start, and a click on it sets
 * the selected frame. The zoom bar comes after it and edits the same two window fields, so a zoom
 * click reaches the chart on the next pass. All window arithmetic is left to zoom_row, which the
 * bar calls once to draw and once more for a click. The export button only queues an action for
 * the caller.
 */
#include <array>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "gop_views.hpp"
#include "ondrel/analysis/gop_chart.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/model/summaries.hpp"
#include "zoom_window.hpp"

namespace ondrel::gop {
namespace {

namespace keys = i18n::keys;

constexpr ecomp::IconId kChartIcon = 129;
constexpr ecomp::IconId kExtractIcon = 61;
constexpr ecomp::IconId kPrevIcon = 9;
constexpr ecomp::IconId kNextIcon = 10;
constexpr float kLegendSwatch = 10.0F;
constexpr float kSmallTextSize = 11.5F;
const gui::FontId kSmallFont{kSmallTextSize, gui::FontFamily::Proportional, {}};
const gui::FontId kRangeFont{11.0F, gui::FontFamily::Monospace, {}};

// A Ghost Small button of the zoom row.
bool zoom_button(gui::Ui& ui, std::string_view label, bool selected, ecomp::IconId icon,
                 bool enabled) {
    ecomp::ButtonOptions o;
    o.label = label;
    o.variant = ecomp::ButtonVariant::Ghost;
    o.size = ecomp::ControlSize::Small;
    o.selected = selected;
    o.leading_icon = icon;
    // The button is drawn inside the child's body, so the click has to be carried out through this
    // local.
    bool clicked = false;
    gui::UiBuilder b;
    // Disabling the child rather than skipping the button keeps it visible and in its place, so
    // the row does not shift when Prev or Next reaches an end.
    b.disabled = !enabled;
    (void)ui.child(std::move(b), [&](gui::Ui& c) { clicked = ecomp::show_button(c, o).clicked; });
    return clicked;
}

}  // namespace

void show_extract_annexb_button(gui::Ui& ui, const ecomp::CatalogRef& texts,
                                const model::StreamSession& session,
                                std::vector<application::Action>& actions) {
    const std::string label =
        fmt::format("{} (.{})", texts.lookup(keys::gop_extract), model::codec_family(session));
    ecomp::ButtonOptions o;
    o.label = label;
    o.variant = ecomp::ButtonVariant::Primary;
    o.size = ecomp::ControlSize::Auto;
    o.leading_icon = kExtractIcon;
    gui::UiBuilder b;
    b.disabled = session.annex_b.empty();
    (void)ui.child(std::move(b), [&](gui::Ui& c) {
        if (ecomp::show_button(c, o).clicked) {
            // The action names only the kind of export, not the bytes, so whoever handles it has
            // to get them from the session.
            actions.push_back(application::actions::Export{exports::ExportKind::AnnexB});
        }
    });
}

void show_gop_legend(gui::Ui& ui, const ecomp::CatalogRef& texts) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    // Builds the draw function of one legend entry. Colour and key are captured by value because
    // they are parameters that end when item returns; tokens and texts belong to the enclosing
    // function and outlive the entries, so references are enough.
    const auto item = [&](gui::Color32 colour, std::string_view key) {
        return [&tokens, &texts, colour, key](gui::Ui& row) {
            row.set_item_spacing({5.0F, row.item_spacing().y});
            const gui::Response swatch =
                row.allocate_exact_size({kLegendSwatch, kLegendSwatch}, gui::Sense::hover());
            row.painter().rect_filled(swatch.rect, gui::CornerRadius::same(2), colour);
            (void)row.label_styled(texts.lookup(key), kSmallFont, tokens.text_muted,
                                   gui::TextWrap::None);
        };
    };
    const std::array<std::function<void(gui::Ui&)>, 5> items{
        item(palette.amber, keys::gop_legend_idr), item(palette.sky, keys::gop_legend_p),
        item(palette.violet, keys::gop_legend_b), item(palette.emerald, keys::gop_legend_ps),
        item(palette.red, keys::gop_legend_loss)};
    // Entries stand 12 apart while a swatch and its own label stand 5 apart, so each label reads
    // as belonging to the swatch on its left.
    ecomp::WrapRow wrap(ui, ui.make_id("rtsp-gop-legend"), {{12.0F, ui.item_spacing().y}, {}});
    for (const auto& draw : items) wrap.item(draw);
}

void show_gop_zoom_bar(gui::Ui& ui, const ecomp::CatalogRef& texts, std::uint64_t n,
                       application::ViewState& draft) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // The row as it was when it began; each click asks the same question
    // again with the click in its place.
    const std::uint64_t window = draft.gop_window;
    const std::uint64_t start = draft.gop_window_start;
    ZoomRow row = zoom_row(n, window, start);
    // Computes from the window and start saved above, not from the draft, so two clicks in one
    // pass would not add up. It also replaces row, which the closures hold by reference: the items
    // drawn after the clicked one already show the new state. With 100 frames, a window of 32 and
    // a start of 40, Prev stores 24 and the range label after it reads #24–#55 / 100.
    const auto apply = [&](const ZoomClick& click) {
        row = zoom_row(n, window, start, click);
        draft.gop_window = row.window;
        draft.gop_window_start = row.window_start;
    };

    // The items are first collected and only drawn by the loop at the end, so row cannot change
    // while its chips are being walked.
    std::vector<std::function<void(gui::Ui&)>> items;
    items.emplace_back([&](gui::Ui& r) {
        (void)r.label_styled(texts.lookup(keys::gop_zoom_label), kSmallFont, tokens.text_muted,
                             gui::TextWrap::None);
    });
    for (const ZoomChip& chip : row.chips) {
        std::string label;
        if (chip.all) {
            const std::string count = std::to_string(chip.value);
            const std::array<ecomp::TemplateArg, 1> args{{{"count", count}}};
            label = texts.format(keys::gop_zoom_all, args);
        } else {
            label = fmt::format("{}f", chip.value);
        }
        // The chip is captured by value because apply replaces row and with it the chips vector; a
        // reference would dangle during the click that uses it.
        items.emplace_back([&apply, chip, label = std::move(label)](gui::Ui& r) {
            if (zoom_button(r, label, chip.selected, ecomp::ICON_NONE, true)) {
                apply(zoom_click::Chip{chip.value});
            }
        });
    }

    // The navigation's parts draw nothing while it is absent; Prev and Next
    // are enabled by the start the row began with.
    items.emplace_back([&](gui::Ui& r) {
        // Tested when drawn rather than when the list is built, since a chip click earlier in the
        // same pass can make the navigation appear or vanish.
        if (!row.navigation) return;
        const gui::Response line = r.allocate_exact_size({1.0F, 18.0F}, gui::Sense::hover());
        r.painter().vline(line.rect.center().x, line.rect.min.y, line.rect.max.y,
                          gui::Stroke{1.0F, tokens.border});
    });
    items.emplace_back([&](gui::Ui& r) {
        if (!row.navigation) return;
        if (zoom_button(r, texts.lookup(keys::gop_prev), false, kPrevIcon, row.prev_enabled)) {
            apply(zoom_click::Prev{});
        }
    });
    items.emplace_back([&](gui::Ui& r) {
        if (!row.navigation) return;
        (void)r.label_styled(zoom_range_text(row, n), kRangeFont, tokens.text_muted,
                             gui::TextWrap::None);
    });
    items.emplace_back([&](gui::Ui& r) {
        if (!row.navigation) return;
        // Next is drawn after the range label, so the label shows the new start only on the
        // following pass.
        if (zoom_button(r, texts.lookup(keys::gop_next), false, kNextIcon, row.next_enabled)) {
            apply(zoom_click::Next{});
        }
    });
    ecomp::WrapRow wrap(ui, ui.make_id("rtsp-gop-zoom"), {{6.0F, ui.item_spacing().y}, {}});
    for (const auto& draw : items) wrap.item(draw);
}

void show_gop_header(gui::Ui& ui, const ecomp::CatalogRef& texts,
                     const model::StreamSession& session, float chart_height,
                     application::ViewState& draft, std::vector<application::Action>& actions) {
    ecomp::SectionOptions heading;
    heading.title = texts.lookup(keys::gop_title);
    heading.description = texts.lookup(keys::gop_subtitle);
    heading.icon = kChartIcon;
    (void)ecomp::show_section(ui, heading, [&](gui::Ui& end) {
        show_extract_annexb_button(end, texts, session, actions);
    });
    ui.add_space(5.0F);
    show_gop_legend(ui, texts);
    ui.add_space(4.0F);

    const std::uint64_t n = session.access_units.size();
    // The window is clamped for painting only, and the draft keeps the raw value, which zoom_row
    // compares with the chips to find the selected one.
    const std::optional<std::uint64_t> clicked = analysis::paint_gop_chart(
        ui, texts, session.access_units, draft.selected_frame, draft.gop_window_start,
        effective_window(n, draft.gop_window), chart_height);
    if (clicked) draft.selected_frame = *clicked;

    if (n >= kZoomRowMinFrames) {
        ui.add_space(4.0F);
        show_gop_zoom_bar(ui, texts, n, draft);
    }
}

}  // namespace ondrel::gop
