#include "ondrel/empty_state/no_session_empty_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/progress.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/rtsp/redaction.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::empty_state {

namespace act = application::actions;
using application::Action;
using application::AppSnapshot;
using application::ViewState;

namespace {

constexpr gui::Vec2 kMinArea{360.0F, 240.0F};
constexpr float kAreaMargin = 48.0F;
constexpr float kMaxCardWidth = 580.0F;
constexpr float kMinCardWidth = 72.0F;
constexpr float kButtonGap = 10.0F;
constexpr float kStopWidth = 148.0F;

// Wrapped text with every row centred in the region, as one label.
void centred_text(gui::Ui& ui, std::string_view text, const gui::FontId& font,
                  gui::Color32 colour) {
    gui::Context& ctx = ui.ctx();
    const float width = ui.available_width();
    const gui::Galley g = ctx.layout(text, font, gui::TextWrap::Wrap, width);
    const gui::Rect r = ui.allocate_space(g.size);
    if (ui.is_rect_visible(r)) {
        // Laying out a row grows the text pool the rows point into: copy first.
        std::vector<std::pair<float, std::string>> rows;
        for (const gui::GalleyRow& row : ctx.rows(g))
            rows.emplace_back(row.y, std::string(ctx.row_text(row)));
        gui::Painter p = ui.widget_painter();
        for (const auto& [y, line_text] : rows) {
            const gui::Galley line = ctx.layout(line_text, font, gui::TextWrap::None, 0.0F);
            p.galley({r.center().x - line.size.x / 2.0F, r.min.y + y}, line, colour);
        }
    }
    const gui::Response resp = ui.interact(r, ui.next_auto_id(), gui::Sense::hover());
    ui.record(gui::widget_info(resp.id, gui::Role::Label, text, ui.is_enabled(), r));
}

gui::Response show_text_button(gui::Ui& ui, std::string_view label, ecomp::IconId icon,
                               ecomp::ButtonVariant variant, float min_width) {
    ecomp::ButtonOptions o;
    o.label = label;
    o.leading_icon = icon;
    o.variant = variant;
    o.min_width = usable_min_width(min_width);
    return ecomp::show_button(ui, o);
}

void show_probe_progress(gui::Ui& ui, const AppSnapshot& snapshot, const ViewState& draft,
                         const ecomp::CatalogRef& catalog, const ecomp::ThemeTokens& tokens,
                         std::vector<Action>& actions) {
    ui.set_item_spacing({ui.item_spacing().x, 10.0F});
    const ProbeProgressView view =
        probe_progress_view(snapshot.progress, catalog.lookup(i18n::keys::wall_connecting));

    const gui::Response icon = ui.allocate_exact_size({24.0F, 24.0F}, gui::Sense::hover());
    gui::Painter painter = ui.painter();
    (void)ecomp::paint_icon(169, painter, icon.rect, tokens.accent_strong);

    const std::string_view run = catalog.lookup(i18n::keys::menu_run_probe);
    const std::string heading =
        view.packets > 0 ? fmt::format("{} \u00B7 {} RTP", run, view.packets) : std::string(run);
    (void)ui.label_styled(heading, ecomp::heading_font_id(ui, 15.0F), tokens.text,
                          gui::TextWrap::Wrap);

    if (!text::trim(draft.probe_url).empty()) {
        (void)ui.label_styled(rtsp::sanitize_url(text::trim(draft.probe_url)),
                              gui::FontId{11.5F, gui::FontFamily::Proportional, {}},
                              tokens.text_muted, gui::TextWrap::Elide);
    }

    ecomp::ProgressOptions bar;
    bar.id_salt = gui::Id::from_text("rtsp-live-probe-progress").value();
    bar.caption = view.caption;
    bar.fraction = std::isfinite(view.fraction) ? std::clamp(view.fraction, 0.0F, 1.0F) : 0.0F;
    bar.tone = ecomp::Tone::Accent;
    (void)ecomp::show_progress(ui, bar.with_height(7.0F));

    ui.add_space(4.0F);
    if (show_text_button(ui, catalog.lookup(i18n::keys::bar_stop), 106,
                         ecomp::ButtonVariant::DangerSubtle, kStopWidth)
            .clicked) {
        actions.emplace_back(act::StopProbe{});
    }
}

}  // namespace

LabelMetrics label_metrics(bool comfortable) {
    return comfortable ? LabelMetrics{13.0F, 28.0F, 46.0F} : LabelMetrics{12.0F, 24.0F, 38.5F};
}

float label_width(gui::Context& ctx, std::string_view text, float font_size) {
    const gui::FontId font{font_size, gui::FontFamily::Proportional, {}};
    return ctx.layout(text, font, gui::TextWrap::None, std::numeric_limits<float>::infinity())
        .size.x;
}

float usable_min_width(float width) {
    return std::isfinite(width) ? std::max(width, 0.0F) : 0.0F;
}

float empty_state_button_width(float available, std::array<float, 3> label_widths,
                               bool comfortable) {
    const float extra = label_metrics(comfortable).extra;
    float wanted = 140.0F;
    for (const float w : label_widths) wanted = std::max(wanted, w + extra);
    const float a = std::max(available, 340.0F);
    return std::ceil(std::min(wanted, std::max((a - 20.0F) / 3.0F, 100.0F)));
}

gui::Vec2 empty_state_card_size(float area_width, bool probing) {
    const float area = std::max(area_width, kMinArea.x);
    return {std::max(std::min(area - kAreaMargin, kMaxCardWidth), kMinCardWidth),
            probing ? 192.0F : 184.0F};
}

ProbeProgressView probe_progress_view(const application::JobProgress* progress,
                                      std::string_view connecting) {
    if (progress == nullptr) return {0.15F, connecting, 0};
    // A fraction that is not a number stays one: the bar shows it as 0.
    return {std::clamp(progress->fraction, 0.02F, 0.99F),
            progress->message.empty() ? connecting : std::string_view(progress->message),
            progress->packets};
}

void show_empty_state_body(gui::Ui& ui, const ecomp::CatalogRef& catalog,
                           const EmptyStateColors& colours, bool comfortable, ViewState& draft,
                           std::vector<Action>& actions) {
    gui::Context& ctx = ui.ctx();
    ui.set_item_spacing({ui.item_spacing().x, 9.0F});

    const gui::Response icon = ui.allocate_exact_size({26.0F, 26.0F}, gui::Sense::hover());
    gui::Painter painter = ui.painter();
    (void)ecomp::paint_icon(177, painter, icon.rect, colours.icon);
    centred_text(ui, catalog.lookup(i18n::keys::ov_empty_title), ecomp::heading_font_id(ui, 16.0F),
                 colours.title);
    centred_text(ui, catalog.lookup(i18n::keys::ov_empty_desc),
                 gui::FontId{12.0F, gui::FontFamily::Proportional, {}}, colours.description);
    ui.add_space(4.0F);

    const bool has_url = !text::trim(draft.probe_url).empty();
    const std::array<std::string_view, 3> labels{
        catalog.lookup(has_url ? i18n::keys::startup_probe_now : i18n::keys::tab_wall),
        catalog.lookup(i18n::keys::bar_open), catalog.lookup(i18n::keys::menu_load_sample)};
    const LabelMetrics m = label_metrics(comfortable);
    const float available = ui.available_width();
    const float w = empty_state_button_width(
        available,
        {label_width(ctx, labels[0], m.font_size), label_width(ctx, labels[1], m.font_size),
         label_width(ctx, labels[2], m.font_size)},
        comfortable);

    const float a = std::max(available, 340.0F);
    const gui::Rect row = ui.allocate_space({a, m.row_height});
    const float group = 3.0F * w + 2.0F * kButtonGap;
    gui::UiBuilder b;
    b.id_salt = gui::Id::from_text("ondrel-empty-state-buttons");
    b.max_rect = gui::Rect::from_min_size(
        {row.min.x + std::max((row.width() - group) / 2.0F, 0.0F), row.min.y},
        {group, m.row_height});
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    gui::Ui buttons = ui.new_child(std::move(b));
    buttons.set_item_spacing({kButtonGap, buttons.item_spacing().y});

    if (show_text_button(buttons, labels[0], has_url ? 104 : 202, ecomp::ButtonVariant::Primary, w)
            .clicked) {
        if (has_url) {
            actions.emplace_back(act::StartProbe{transaction::build_probe_config(draft)});
        } else {
            actions.emplace_back(act::SetTab{application::WorkspaceTab::Wall});
        }
    }
    if (show_text_button(buttons, labels[1], 51, ecomp::ButtonVariant::Secondary, w).clicked)
        actions.emplace_back(act::OpenCaptureDialog{});
    if (show_text_button(buttons, labels[2], 177, ecomp::ButtonVariant::Ghost, w).clicked)
        actions.emplace_back(act::LoadExampleTrace{});
}

void show_no_session_empty_state(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                                 std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const gui::Vec2 available = ui.available_size();
    const gui::Rect area =
        ui.allocate_space({std::max(available.x, kMinArea.x), std::max(available.y, kMinArea.y)});
    const gui::Vec2 card = empty_state_card_size(area.width(), snapshot.probe_running);
    const gui::Rect box = gui::Rect::from_min_size(area.center() - card * 0.5F, card);

    gui::UiBuilder b;
    b.id_salt = gui::Id::from_text("ondrel-empty-state");
    b.max_rect = box;
    b.layout = gui::Layout::top_down(gui::Align::Center);
    gui::Ui inner = ui.new_child(std::move(b));
    ecomp::CardOptions o = ecomp::CardOptions{}.with_width(card.x).with_min_height(card.y);
    o.bordered = true;
    o.size = ecomp::CardSize::Spacious;
    o.corner_radius = 10;
    (void)ecomp::show_card(inner, o, {}, [&](gui::Ui& content) {
        // The card lays out from its left edge; its content is centred.
        gui::UiBuilder cb;
        cb.layout = gui::Layout::top_down(gui::Align::Center);
        (void)content.child(std::move(cb), [&](gui::Ui& column) {
            if (snapshot.probe_running) {
                show_probe_progress(column, snapshot, draft, catalog, tokens, actions);
            } else {
                show_empty_state_body(column, catalog,
                                      {tokens.text, tokens.text_muted, tokens.accent_strong},
                                      tokens.comfortable, draft, actions);
            }
        });
    });
}

}  // namespace ondrel::empty_state
