/*
 * Draws the About dialog: the brand mark beside a tagline and privacy line, then the notices and a
 * link. The dialog function hands the body to the kit's dialog and, once that reports a dismissal,
 * clears the open modal in the draft; it appends no actions. The body places the mark and the text
 * column by hand from one origin, then reserves their common height so that the rest flows below
 * them.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "dialogs.hpp"
#include "ondrel/ecomp/dialog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/export/product.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/shell/brand.hpp"

namespace ondrel::shell {

using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;

namespace {

constexpr float kBrandSide = 40.0F;
const gui::FontId kPrivacyFont{12.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kNoticesFont{11.5F, gui::FontFamily::Proportional, {}};
const gui::FontId kLinkFont{12.0F, gui::FontFamily::Proportional, {}};

// A web address as text that opens it in the desktop's browser: the toolkit
// hands it to the window, which opens web addresses only.
void show_link(gui::Ui& ui, std::string_view url, const ecomp::ThemeTokens& tokens) {
    gui::Context& ctx = ui.ctx();
    // Laid out without wrapping, so the galley's size is that of the full address; the same galley
    // is painted below, which makes the clickable area fit the text exactly.
    const gui::Galley g =
        ctx.layout(url, kLinkFont, gui::TextWrap::None, std::numeric_limits<float>::infinity());
    const gui::Response r = ui.allocate_exact_size(g.size, gui::Sense::clickable());
    // The link is built from a bare allocation and a painter, so its role and label have to be
    // recorded by hand.
    ui.record(gui::widget_info(r.id, gui::Role::Link, url, ui.is_enabled(), r.rect));
    gui::Painter p = ui.painter();
    p.galley(r.rect.min, g, tokens.accent_strong);
    // Keyboard focus gets the same underline as the pointer, so the link can be found without a
    // mouse.
    if (r.hovered || r.has_focus) {
        const float y = r.rect.max.y - 1.0F;
        p.hline(r.rect.min.x, r.rect.max.x, y, gui::Stroke{1.0F, tokens.accent_strong});
        ctx.set_cursor(gui::CursorIcon::PointingHand);
    }
    if (r.clicked) ctx.open_url(std::string(url));
}

}  // namespace

void show_about_tagline(gui::Ui& ui, const ecomp::CatalogRef& catalog, gui::Color32 title,
                        gui::Color32 muted) {
    // The tagline follows the style's body size in the heading font, while the privacy line keeps
    // its fixed 12 points.
    const float body_size = ui.style().font_for(gui::TextStyle::Body).size;
    (void)ui.label_styled(catalog.lookup(i18n::keys::about_tagline),
                          ecomp::heading_font_id(ui, body_size), title, gui::TextWrap::Wrap);
    (void)ui.label_styled(catalog.lookup(i18n::keys::about_privacy), kPrivacyFont, muted,
                          gui::TextWrap::Wrap);
}

void show_about_body(gui::Ui& ui, const AppSnapshot& snapshot, const ecomp::CatalogRef& catalog) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // The mark and the text column side by side, as high as the taller.
    const gui::Vec2 origin = ui.cursor();
    // Painting takes no space in the layout, so the cursor stays at origin and the column can
    // start at the same height.
    paint_brand_mark(ui, gui::Rect::from_min_size(origin, {kBrandSide, kBrandSide}));
    gui::UiBuilder column;
    column.layout = gui::Layout::top_down(gui::Align::Min);
    column.max_rect = gui::Rect{{origin.x + kBrandSide + 8.0F, origin.y}, ui.max_rect().max};
    gui::Ui text = ui.new_child(std::move(column));
    show_about_tagline(text, catalog, tokens.text, tokens.text_muted);
    // With text 55 points high the block is 55 high; with text 30 high the mark's 40 wins. Without
    // the reservation below, the notices would be drawn over both.
    const float bottom = std::max(origin.y + kBrandSide, text.min_rect().max.y);
    (void)ui.allocate_space({ui.available_width(), bottom - origin.y});
    ui.add_space(10.0F);
    (void)ui.label_styled(snapshot.notices_text, kNoticesFont, tokens.text_muted,
                          gui::TextWrap::Wrap);
    ui.add_space(6.0F);
    show_link(ui, kMakerPageUrl, tokens);
}

void show_about_dialog(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft,
                       std::vector<Action>&) {
    gui::Context& ctx = root.ctx();
    const ecomp::CatalogRef catalog = i18n::product_catalog(ctx);
    const std::string subtitle =
        fmt::format("v{} \u00B7 Vardle Software", exports::kProductVersion);
    ecomp::DialogOptions o;
    o.id_salt = gui::Id::from_text("ondrel-about");
    o.title = "Ondrel";
    o.subtitle = subtitle;
    o.close_label = "Close";
    o.width = 460.0F;
    const auto body = [&](gui::Ui& ui) { show_about_body(ui, snapshot, catalog); };
    // Once the modal is None, show_active_modal falls back to the startup dialog if the draft
    // still asks for it.
    if (ecomp::show_dialog(ctx, o, body).dismissed) draft.active_modal = ActiveModal::None;
}

}  // namespace ondrel::shell
