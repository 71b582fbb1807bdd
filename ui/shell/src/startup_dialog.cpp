/*
 * Shows the startup dialog: a greeting, a URL field with its transport chip, two action cards,
 * recent sources and a footer of buttons. Clicks in the body append their actions on the spot and
 * ask for the dialog to close through close_requested, while footer clicks are collected in
 * StartupClicks and acted on after show_dialog returns. Both routes end in one place, where
 * draft.show_startup is cleared. The row, label and width helpers after the unnamed namespace are
 * shared with other parts of the shell.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/dialog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/secret_field.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/widget_state.hpp"
#include "ondrel/empty_state/no_session_empty_state.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/shell/brand.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "toolbar.hpp"

namespace ondrel::shell {

namespace act = application::actions;
using application::Action;
using application::AppSnapshot;
using application::ViewState;
using empty_state::label_metrics;
using empty_state::label_width;

namespace {

constexpr float kBrandSide = 38.0F;
constexpr std::string_view kTileTextMeasuredReason = "startup tile measured its text";
constexpr std::size_t kRecentShown = 4;

const gui::FontId kHeroTitleFont{14.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kHeroDescFont{12.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kRecentLabelFont{11.5F, gui::FontFamily::Proportional, {}};
const gui::FontId kTileSubtitleFont{11.0F, gui::FontFamily::Proportional, {}};

// Paints text that was laid out beforehand, which the normal label call would not take. Because
// painting alone leaves no widget behind, it also registers a hover area and records a Label, so
// the text stays visible to accessibility.
gui::Response galley_label(gui::Ui& ui, gui::Vec2 at, const gui::Galley& g, std::string_view text,
                           gui::Color32 colour) {
    ui.painter().galley(at, g, colour);
    const gui::Rect r = gui::Rect::from_min_size(at, g.size);
    const gui::Response resp = ui.interact(r, ui.next_auto_id(), gui::Sense::hover());
    ui.record(gui::widget_info(resp.id, gui::Role::Label, text, ui.is_enabled(), r));
    return resp;
}

// The framed greeting at the top: the brand mark beside a title and a line.
void show_hero(gui::Ui& ui, const ecomp::ThemeTokens& tokens, const ecomp::CatalogRef& catalog) {
    gui::Context& ctx = ui.ctx();
    const gui::Vec2 margin{14.0F, 12.0F};
    const float outer_w = std::max(ui.available_width(), 200.0F + 2.0F * margin.x);
    // What is left beside the mark after both margins, the mark and an 8 point gap. For an outer
    // width of 560 that is 560 - 28 - 38 - 8 = 486.
    const float column_w = std::max(outer_w - 2.0F * margin.x - kBrandSide - 8.0F, 40.0F);
    const std::string_view title_text = catalog.lookup(i18n::keys::startup_hero_title);
    const std::string_view desc_text = catalog.lookup(i18n::keys::startup_hero_desc);
    const gui::Galley title = ctx.layout(title_text, kHeroTitleFont, gui::TextWrap::Wrap, column_w);
    const gui::Galley desc = ctx.layout(desc_text, kHeroDescFont, gui::TextWrap::Wrap, column_w);
    const float column_h = title.size.y + 2.0F + desc.size.y;
    // The taller of mark and text sets the row, and both are centred on its middle. Texts 18 and
    // 15 high make a column of 35, so the mark's 38 wins, the frame is 62 high and the column
    // starts 17.5 above the centre line.
    const float row_h = std::max(kBrandSide, column_h);
    const gui::Rect outer = ui.allocate_space({outer_w, row_h + 2.0F * margin.y});

    const gui::Color32 accent = tokens.accent;
    ui.painter().rect(
        outer, gui::CornerRadius::same(10),
        gui::Color32::from_hex(tokens.dark ? 0x0F1722 : 0xECF6FE),
        gui::Stroke{1.0F, gui::Color32::from_rgba_unmultiplied(accent.r, accent.g, accent.b, 115)},
        gui::StrokeKind::Inside);
    const gui::Vec2 origin = outer.min + margin;
    const float cy = origin.y + row_h / 2.0F;
    paint_brand_mark(
        ui, gui::Rect::from_min_size({origin.x, cy - kBrandSide / 2.0F}, {kBrandSide, kBrandSide}));
    const float x = origin.x + kBrandSide + 8.0F;
    const float top = cy - column_h / 2.0F;
    (void)galley_label(ui, {x, top}, title, title_text, tokens.text);
    (void)galley_label(ui, {x, top + title.size.y + 2.0F}, desc, desc_text, tokens.text_muted);
}

// The URL to watch or probe and the transport chip; Enter in the field
// watches the camera.
void show_url_row(gui::Ui& ui, const ecomp::ThemeTokens& tokens, const ecomp::CatalogRef& catalog,
                  ViewState& draft, std::vector<Action>& actions, bool& close_requested) {
    gui::Context& ctx = ui.ctx();
    // The chip is measured before the row is built, since the field takes whatever width the chip
    // leaves.
    const std::string_view chip = transport_label(draft.probe_transport);
    const float c = transport_chip_width(
        label_width(ctx, chip, label_metrics(tokens.comfortable).font_size), tokens.comfortable);
    const float h = ecomp::control_metrics(ecomp::ControlSize::Auto, tokens.comfortable).height;
    (void)show_row(ui, h, [&](gui::Ui& row) {
        row.set_item_spacing({8.0F, row.item_spacing().y});
        ecomp::SecretFieldOptions field;
        field.id = gui::Id::from_text("rtsp-startup-url");
        field.text = &draft.probe_url;
        // Room is held back for the chip and the 8 point gap: with 576 available and a chip of 116
        // the field gets 452. Below 200 it stops shrinking.
        field.width = std::max(ui.available_width() - c - 8.0F, 200.0F);
        field.leading_icon = 169;
        field.placeholder = catalog.lookup(i18n::keys::bar_url_hint);
        field.show_label = "Show secret";
        field.hide_label = "Hide secret";
        const gui::Response r = ecomp::secret_field(row, field);
        // Enter counts when the field gives up focus in the same frame; the key alone would also
        // fire when pressed elsewhere, and losing focus alone would fire on a click outside. A
        // blank URL does nothing and leaves the dialog open.
        if (r.lost_focus && ctx.input().key_pressed(gui::Key::Enter) &&
            !text::trim(draft.probe_url).empty()) {
            actions.emplace_back(act::AddCamera{watch_request(draft)});
            close_requested = true;
        }
        ecomp::ButtonOptions o;
        o.label = chip;
        o.min_width = c;
        o.variant = ecomp::ButtonVariant::Secondary;
        // Steps to the next transport on each click. The label was read before the click, so the
        // new name appears on the next draw.
        if (ecomp::show_button(row, o).clicked)
            draft.probe_transport = next_transport(draft.probe_transport);
    });
}

// One action card: a clickable rounded panel with an icon and two lines.
bool show_action_card(gui::Ui& ui, const ecomp::ThemeTokens& tokens, gui::Vec2 size,
                      std::string_view id, ecomp::IconId icon, std::string_view title,
                      std::string_view subtitle) {
    const gui::Rect rect = ui.allocate_space(size);
    const gui::Response r = ui.interact(rect, gui::Id::from_text(id), gui::Sense::clickable());
    ui.record(gui::widget_info(r.id, gui::Role::Button, title, ui.is_enabled(), rect));
    if (r.hovered) ui.ctx().set_cursor(gui::CursorIcon::PointingHand);
    ecomp::consume_activation_on_click(ui, r);
    ui.painter().rect(rect, gui::CornerRadius::same(8),
                      r.hovered ? tokens.hover : tokens.surface_raised,
                      gui::Stroke{1.0F, r.hovered || r.has_focus ? tokens.accent : tokens.border},
                      gui::StrokeKind::Inside);

    // The padding leaves 52 of a 72 point card for the content.
    const gui::Rect content{rect.min + gui::Vec2{12.0F, 10.0F}, rect.max - gui::Vec2{12.0F, 10.0F}};
    gui::Painter painter = ui.painter();
    const gui::Rect icon_box =
        gui::Rect::from_min_size({content.min.x, content.center().y - 9.0F}, {18.0F, 18.0F});
    (void)ecomp::paint_icon(icon, painter, icon_box, tokens.accent_strong);

    // The text column, centred vertically beside the icon.
    const float x = icon_box.max.x + 8.0F;
    gui::UiBuilder b;
    b.id_salt = gui::Id::from_text(id).with("text");
    b.max_rect = gui::Rect{{x, content.min.y}, content.max};
    // Clipped to the card and not to the padded content, so text placed too low before its height
    // is known does not run outside the card but is not cut at the padding either.
    b.clip_rect = rect;
    b.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui column = ui.new_child(std::move(b));
    const gui::Id height_id = gui::Id::from_text(id).with("text-height");
    // Centring needs the text's height, which is known only after drawing, so the height from the
    // last pass is used. The first pass has none and starts the text at the middle.
    const float previous = ecomp::load_temp_f32(ui.ctx(), height_id).value_or(0.0F);
    column.add_space(std::max((content.height() - previous) / 2.0F, 0.0F));
    // Read after the padding was added, so the measured height covers the text alone and does not
    // grow with the padding.
    const float top = column.cursor().y;
    show_startup_tile_text(column, title, subtitle, tokens.text, tokens.text_muted);
    const float used = column.min_rect().max.y - top;
    // A first pass with text 30 high stores 30 and asks for another layout, where the padding
    // becomes (52 - 30) / 2 = 11. The half point tolerance stops tiny differences in rounding from
    // asking for layouts again and again.
    if (std::fabs(used - previous) > 0.5F) {
        ecomp::store_temp_f32(ui.ctx(), height_id, used);
        ui.ctx().request_relayout(kTileTextMeasuredReason);
    }
    return r.clicked;
}

void show_action_cards(gui::Ui& ui, const ecomp::ThemeTokens& tokens,
                       const ecomp::CatalogRef& catalog, std::vector<Action>& actions,
                       bool& close_requested) {
    // Two equal cards share the width with a 10 point gap: 576 gives 283 each. Under 140 a card no
    // longer shrinks.
    const float w = std::max((ui.available_width() - 10.0F) / 2.0F, 140.0F);
    (void)show_row(ui, 72.0F, [&](gui::Ui& row) {
        row.set_item_spacing({10.0F, row.item_spacing().y});
        if (show_action_card(row, tokens, {w, 72.0F}, "ondrel-startup-lan", 167,
                             catalog.lookup(i18n::keys::startup_discover_lan),
                             catalog.lookup(i18n::keys::startup_discover_lan_sub))) {
            actions.emplace_back(act::ScanLan{});
            close_requested = true;
        }
        if (show_action_card(row, tokens, {w, 72.0F}, "ondrel-startup-file", 51,
                             catalog.lookup(i18n::keys::startup_open_pcap),
                             catalog.lookup(i18n::keys::startup_open_pcap_sub))) {
            actions.emplace_back(act::OpenCaptureDialog{});
            close_requested = true;
        }
    });
}

ecomp::IconId recent_icon(settings::SourceKind kind) {
    switch (kind) {
        case settings::SourceKind::LiveUrl:
            return 169;
        case settings::SourceKind::PcapFile:
            return 170;
        case settings::SourceKind::SessionFile:
            return 59;
    }
    // Reached for a value that matches no case; leaving out a default label lets the compiler warn
    // when a new kind is added.
    return ecomp::ICON_NONE;
}

// Draws nothing, not even the heading, when there are no recent sources. The list is shown from
// its front, up to kRecentShown entries.
void show_recent_sources(gui::Ui& ui, const AppSnapshot& snapshot, const ecomp::ThemeTokens& tokens,
                         const ecomp::CatalogRef& catalog, ViewState& draft,
                         std::vector<Action>& actions, bool& close_requested) {
    const auto& recent = snapshot.settings.recent_sources;
    if (recent.empty()) return;
    ui.add_space(2.0F);
    (void)ui.label_styled(catalog.lookup(i18n::keys::startup_recent), kRecentLabelFont,
                          tokens.text_muted, gui::TextWrap::Wrap);
    const std::size_t shown = std::min(recent.size(), kRecentShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const settings::RecentSource& source = recent[i];
        ecomp::ButtonOptions o;
        o.label = source.label;
        o.leading_icon = recent_icon(source.kind);
        o.variant = ecomp::ButtonVariant::Ghost;
        o.size = ecomp::ControlSize::Small;
        o.fill_width = true;
        if (!ecomp::show_button(ui, o).clicked) continue;
        if (source.kind == settings::SourceKind::LiveUrl) {
            // The form is filled before the config is built from it, so the probe uses the recent
            // entry's target and transport and not what was typed before. The URL field then shows
            // the same source.
            transaction::point_probe_form_at(draft, source.target);
            draft.probe_transport = source.transport;
            actions.emplace_back(act::StartProbe{transaction::build_probe_config(draft)});
        } else {
            // Capture files and session files share this action; it gets the path alone, without
            // the kind.
            actions.emplace_back(act::OpenCapturePath{source.target});
        }
        close_requested = true;
    }
}

}  // namespace

// Lays out `body` from left to right in a strip that starts at the cursor, runs to the parent's
// right edge and is `height` tall, with items centred vertically. The height is fixed beforehand
// because centring needs to know it.
gui::Response show_row(gui::Ui& ui, float height, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::UiBuilder b;
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    b.max_rect = gui::Rect{ui.cursor(), {ui.max_rect().max.x, ui.cursor().y + height}};
    return ui.child(std::move(b), body);
}

// Any value other than Tcp and Udp falls through to the combined label, so the result is never
// empty. The views point at string literals and stay valid.
std::string_view transport_label(model::Transport transport) {
    switch (transport) {
        case model::Transport::Tcp:
            return "TCP";
        case model::Transport::Udp:
            return "UDP";
        case model::Transport::AutoDual:
            break;
    }
    return "Auto TCP+UDP";
}

float transport_chip_width(float label_width, bool comfortable) {
    // A comfortable label 80 wide needs 104 and is raised to the minimum of 116; one 100.2 wide
    // needs 124.2 and is rounded up to 125. Rounding up keeps the text from being cut by a
    // fraction of a point.
    return std::ceil(std::max(label_width + (comfortable ? 24.0F : 18.0F), 116.0F));
}

// Takes the wider of two labels so that both primary buttons can share one width, whatever the
// language; the floor is 118.
float startup_button_width(float widest_label, bool comfortable) {
    return std::ceil(std::max(widest_label + label_metrics(comfortable).extra, 118.0F));
}

void show_startup_tile_text(gui::Ui& ui, std::string_view title, std::string_view subtitle,
                            gui::Color32 title_colour, gui::Color32 subtitle_colour) {
    // The gap of 2 between the lines is set on this Ui, so pass one made for the tile, as
    // show_action_card does. The title is shortened to stay on one line while the subtitle may
    // wrap, so the height varies with the subtitle.
    ui.set_item_spacing({ui.item_spacing().x, 2.0F});
    (void)ui.label_styled(title, ecomp::heading_font_id(ui, 12.5F), title_colour,
                          gui::TextWrap::Elide);
    (void)ui.label_styled(subtitle, kTileSubtitleFont, subtitle_colour, gui::TextWrap::Wrap);
}

void show_startup_primary_buttons(gui::Ui& ui, bool url_ready, std::string_view watch_label,
                                  std::string_view probe_label, float common_width,
                                  bool& watch_clicked, bool& probe_clicked) {
    ui.set_item_spacing({8.0F, ui.item_spacing().y});
    gui::UiBuilder b;
    // Disabling the enclosing child turns both buttons off together while the URL is blank.
    b.disabled = !url_ready;
    (void)ui.child(std::move(b), [&](gui::Ui& group) {
        group.set_item_spacing({8.0F, group.item_spacing().y});
        ecomp::ButtonOptions watch;
        watch.label = watch_label;
        watch.leading_icon = 129;
        watch.variant = ecomp::ButtonVariant::Primary;
        watch.min_width = empty_state::usable_min_width(common_width);
        if (ecomp::show_button(group, watch).clicked) watch_clicked = true;
        // Copied from the first button to keep its minimum width; label, icon and variant are then
        // replaced. Settings added to `watch` above this line reach the second button too.
        ecomp::ButtonOptions probe = watch;
        probe.label = probe_label;
        probe.leading_icon = 177;
        probe.variant = ecomp::ButtonVariant::Secondary;
        if (ecomp::show_button(group, probe).clicked) probe_clicked = true;
    });
}

// Puts the two quiet buttons on the left and the primary pair on the right. Clicks are recorded in
// `clicks` and nothing is carried out here, so the caller decides when several flags are set.
void show_startup_footer(gui::Ui& ui, float inner_width, const ecomp::CatalogRef& catalog,
                         bool comfortable, bool url_ready, StartupClicks& clicks) {
    // Claims the full width at zero height, so the right-hand group can reach the dialog's edge.
    ui.expand_to_include(gui::Rect::from_min_size(ui.cursor(), {inner_width, 0.0F}));
    gui::UiBuilder row;
    row.layout = gui::Layout::left_to_right(gui::Align::Center);
    (void)ui.child(std::move(row), [&](gui::Ui& footer) {
        footer.set_item_spacing({8.0F, footer.item_spacing().y});
        ecomp::ButtonOptions ghost;
        ghost.variant = ecomp::ButtonVariant::Ghost;
        ghost.label = catalog.lookup(i18n::keys::startup_dismiss);
        if (ecomp::show_button(footer, ghost).clicked) clicks.enter = true;
        ghost.label = catalog.lookup(i18n::keys::startup_explore_sample);
        if (ecomp::show_button(footer, ghost).clicked) clicks.example = true;

        const std::string_view watch = catalog.lookup(i18n::keys::startup_watch_now);
        const std::string_view probe = catalog.lookup(i18n::keys::startup_probe_now);
        const float font = label_metrics(comfortable).font_size;
        // Measured from both labels in the current language before either button is drawn, since
        // the first one already needs the common width.
        const float b = startup_button_width(
            std::max(label_width(ui.ctx(), watch, font), label_width(ui.ctx(), probe, font)),
            comfortable);
        gui::UiBuilder right;
        // Laid out from the right edge, so the pair stays there whatever width the buttons on the
        // left take.
        right.layout = gui::Layout::right_to_left(gui::Align::Center);
        (void)footer.child(std::move(right), [&](gui::Ui& group) {
            show_startup_primary_buttons(group, url_ready, watch, probe, b, clicks.watch,
                                         clicks.probe);
        });
    });
}

void show_startup_dialog(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft,
                         std::vector<Action>& actions) {
    gui::Context& ctx = root.ctx();
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ctx(ctx);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ctx);
    // Read before the body runs and used to enable the footer buttons.
    const bool url_ready = !text::trim(draft.probe_url).empty();
    StartupClicks clicks;
    bool close_requested = false;

    ecomp::DialogOptions o;
    o.id_salt = gui::Id::from_text("ondrel-startup");
    o.title = "Ondrel";
    o.subtitle = catalog.lookup(i18n::keys::startup_subtitle);
    o.close_label = catalog.lookup(i18n::keys::startup_dismiss);
    o.width = 620.0F;
    const auto body = [&](gui::Ui& ui) {
        ui.set_item_spacing({ui.item_spacing().x, 11.0F});
        show_hero(ui, tokens, catalog);
        show_url_row(ui, tokens, catalog, draft, actions, close_requested);
        show_action_cards(ui, tokens, catalog, actions, close_requested);
        show_recent_sources(ui, snapshot, tokens, catalog, draft, actions, close_requested);
    };
    const auto footer = [&](gui::Ui& ui) {
        show_startup_footer(ui, ui.max_rect().width(), catalog, tokens.comfortable, url_ready,
                            clicks);
    };
    const ecomp::DialogResponse response =
        ecomp::show_dialog(ctx, o, body, gui::FunctionRef<void(gui::Ui&)>(footer));

    // Checked again because the body's field edits the same string: a URL cleared during this call
    // must not be watched or probed, even if its button was still enabled.
    const bool url_given = !text::trim(draft.probe_url).empty();
    // The chain lets one footer action through at most. The sample comes first and needs no URL.
    if (clicks.example) {
        actions.emplace_back(act::LoadExampleTrace{});
        // Setting `enter` joins the dismiss button's route, so the closing test below needs no
        // flag for each action.
        clicks.enter = true;
    } else if (clicks.watch && url_given) {
        actions.emplace_back(act::AddCamera{watch_request(draft)});
        clicks.enter = true;
    } else if (clicks.probe && url_given) {
        actions.emplace_back(act::StartProbe{transaction::build_probe_config(draft)});
        clicks.enter = true;
    }
    // The one place where the dialog is closed, after the footer's actions have read the draft. A
    // watch or probe click that fails the URL check sets none of these flags, so the dialog stays
    // open.
    if (response.dismissed || close_requested || clicks.enter) draft.show_startup = false;
}

}  // namespace ondrel::shell
