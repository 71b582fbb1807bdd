/*
 * Draws the window's title bar: background, drag area, mark and product name, five menus, the
 * title of what is loaded, and the window buttons. show_menu_bar takes colours and labels from the
 * context and hands over to show_title_bar, which does the drawing. Horizontal positions come from
 * layout_title_row, which only computes from measured widths. It is called twice, because the
 * brand's width is known only once the brand has been drawn. The returned flag is the close result
 * of the window controls, left for the caller to act on.
 */
#include "ondrel/shell/title_bar.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "ondrel/application/status_texts.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/menu.hpp"
#include "ondrel/gui/text.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/shell/brand.hpp"
#include "ondrel/shell/menus.hpp"

namespace ondrel::shell {

namespace {

// The bar's frame: its content is the 26-point row between these margins.
constexpr float kMarginLeft = 14.0F;
constexpr float kMarginRight = 12.0F;
constexpr float kMarginTopBottom = 9.0F;
constexpr float kRowHeight = 26.0F;
constexpr float kTitleFontSize = 12.5F;
constexpr float kBrandFontSize = 13.0F;
// The centre title shows only with more room than this beside the menus.
constexpr float kTitleMinRoom = 180.0F;

// Bounds and clip start as the same rectangle, so content is cut at its own box unless the caller
// widens the clip, as the panel and the menu box below do. The salt tells sibling areas apart.
gui::UiBuilder area(gui::Rect rect, std::string_view salt) {
    gui::UiBuilder b;
    b.id_salt = gui::Id::from_text(salt);
    b.max_rect = rect;
    b.clip_rect = rect;
    b.layout = gui::Layout::left_to_right(gui::Align::Center);
    return b;
}

}  // namespace

// Splits the row into brand, menus and title, left of the window controls. With x0 14, left_width
// 800, brand 90, spacing 8 and menu_titles 250, left_end is 814, menu_x 112 and menu_end 374. The
// 440 points left over exceed kTitleMinRoom, so the title is placed; otherwise title_x stays empty
// and the caller draws no title.
TitleRowLayout layout_title_row(const TitleRowInput& in) {
    TitleRowLayout out;
    // Depends on width and spacing only, not on the brand, so it is already final in a call made
    // with a brand width of 0. The floor at 0 covers a window narrower than its controls.
    out.left_width = std::max(in.width - ecomp::kWindowControlsWidth - in.spacing, 0.0F);
    const float left_end = in.x0 + out.left_width;
    const float brand = std::min(in.brand_width, out.left_width);
    // An absent brand adds no gap either. In a narrow window menu_x stops at left_end, so the
    // menus do not start under the window controls.
    out.menu_x = std::min(in.x0 + brand + (brand > 0.0F ? in.spacing : 0.0F), left_end);
    out.menu_end = out.menu_x + in.menu_titles + 12.0F;
    if ((left_end - out.menu_x) - (in.menu_titles + 12.0F) > kTitleMinRoom) {
        out.title_width =
            std::min(in.title_text + 12.0F, std::max(left_end - (out.menu_end + 20.0F), 90.0F));
        const float lo = out.menu_end + 16.0F;
        // The outer max keeps hi from falling below lo, which std::clamp requires. With menu_end
        // 374 and left_end 814, a long title is 420 wide, so 814 - 420 - 8 gives 386 while lo is
        // 390; the title then sits at 390.
        const float hi = std::max(lo, left_end - out.title_width - 8.0F);
        // Centred on the window, not on the free room, then pushed aside as needed. A title 212
        // wide with the window centre at 400 would start at 294, under the menus, and is moved to
        // lo at 390; with the centre at 640 it stays at 534.
        out.title_x = std::clamp(in.window_center - out.title_width / 2.0F, lo, hi);
    }
    return out;
}

bool show_menu_bar(gui::Ui& root, const application::AppSnapshot& snapshot,
                   application::ViewState& draft, std::vector<application::Action>& actions) {
    gui::Context& ctx = root.ctx();
    return show_title_bar(root, ecomp::read_menu_bar_colors(ctx),
                          MenuData{snapshot, draft, actions},
                          ecomp::window_control_labels(ecomp::active_language(ctx)));
}

bool show_title_bar(gui::Ui& root, const TitleBarColors& colors, MenuData menus,
                    const ecomp::WindowControlLabels& labels) {
    gui::Context& ctx = root.ctx();
    // A viewport that does not report its state counts as not maximized.
    const bool maximized = ctx.viewport().maximized.value_or(false);
    const std::uint8_t r = ecomp::window_corner_radius(ctx);
    const gui::Rect screen = root.max_rect();
    const gui::Rect bar{screen.min, {screen.max.x, screen.min.y + kTitleBarHeight}};
    root.painter().rect_filled(bar, gui::CornerRadius{r, r, 0, 0}, colors.background);

    const gui::Rect content{{bar.min.x + kMarginLeft, bar.min.y + kMarginTopBottom},
                            {bar.max.x - kMarginRight, bar.max.y - kMarginTopBottom}};
    gui::UiBuilder panel = area(content, "vardle-window-titlebar");
    // The brand, menu and title boxes reach over the vertical margins, so the clip is widened from
    // the content to the whole bar.
    panel.clip_rect = bar;
    gui::Ui ui = root.new_child(std::move(panel));

    // First, so that the menus and buttons drawn over it take their own presses.
    (void)ecomp::show_title_bar_drag_area(ui, content);

    const float x0 = content.min.x;
    const float y0 = content.min.y;
    const float s = ui.item_spacing().x;
    // The bar's top edge again, since y0 lies one margin below it. The taller boxes run from here
    // to full_bottom, 44 points in all, with the 26-point row in their middle.
    const float full_top = y0 - kMarginTopBottom;
    const float full_bottom = y0 + kRowHeight + kMarginTopBottom;

    const ecomp::CatalogRef product = i18n::product_catalog(ctx);
    const ecomp::CatalogRef kit = ecomp::kit_catalog(ctx);
    // The order counts: the menu buttons below pick their titles by index, so a new or moved title
    // needs its callback moved with it.
    const std::array<std::string_view, 5> titles{
        kit.lookup("menu.file"), product.lookup(i18n::keys::menu_probe),
        product.lookup(i18n::keys::menu_view), product.lookup(i18n::keys::menu_export),
        kit.lookup("menu.help")};
    const float menu_titles = ecomp::max_label_width(ui, titles);
    const std::string title = application::current_source_title(ctx, menus.snapshot.session.source);
    const gui::FontId title_font{kTitleFontSize, gui::FontFamily::Proportional, {}};
    // The natural, unwrapped width, which layout_title_row needs to decide how much of the title
    // fits.
    const float title_text = ctx.layout(title, title_font, gui::TextWrap::None, 0.0F).size.x;

    // Brand: the mark and the product name, over the bar's full height.
    TitleRowInput in{x0, content.width(), s, 0.0F, menu_titles, title_text, screen.center().x};
    // The brand width is still 0 here; only left_width is used, to bound the area the brand is
    // drawn in.
    const float left_width = layout_title_row(in).left_width;
    {
        gui::Ui brand = ui.new_child(
            area(gui::Rect{{x0, full_top}, {x0 + left_width, full_bottom}}, "ondrel-brand"));
        (void)show_brand_label(brand);
        (void)brand.label_styled("Ondrel",
                                 gui::FontId{kBrandFontSize, gui::FontFamily::Proportional, {}},
                                 colors.text, gui::TextWrap::None);
        // Read back after drawing, so the second layout puts the menus right beside the brand in
        // the same pass.
        in.brand_width = brand.min_rect().width();
    }
    const TitleRowLayout row = layout_title_row(in);
    const float left_end = x0 + row.left_width;

    // Menus, in a box just wide enough for the five titles.
    {
        gui::Ui menu_area =
            ui.new_child(area(gui::Rect{{row.menu_x, full_top}, {left_end, full_bottom}}, "menus"));
        // The kit's bar lays its buttons from the top: the box is the 26-point
        // row, which centres them on the bar.
        gui::Ui box = menu_area.new_child(
            area(gui::Rect{{row.menu_x, y0}, {row.menu_end, y0 + kRowHeight}}, "menu-box"));
        // Replaces the clip of the 26-point box with the full-height one, so what the buttons
        // paint above or below the row is not cut, while left_end still bounds it on the right.
        box.set_clip_rect(menu_area.clip_rect());
        const application::AppSnapshot& snap = menus.snapshot;
        // The callbacks capture locals of this function by reference, so they must not be kept
        // beyond this call.
        ecomp::with_menu_bar_style(box, [&](gui::Ui& b) {
            (void)ecomp::show_menu_button(b, titles[0], [&](gui::Ui& list) {
                show_file_menu_items(list, product, kit, menus.draft, menus.actions);
            });
            (void)ecomp::show_menu_button(b, titles[1], [&](gui::Ui& list) {
                show_stream_menu_items(list, product, snap, menus.actions, menus.draft);
            });
            (void)ecomp::show_menu_button(b, titles[2], [&](gui::Ui& list) {
                show_view_menu_items(list, product, snap, menus.actions);
            });
            (void)ecomp::show_menu_button(b, titles[3], [&](gui::Ui& list) {
                show_export_menu_items(list, product, menus.actions, snap.session, snap.recipes);
            });
            (void)ecomp::show_menu_button(b, titles[4], [&](gui::Ui& list) {
                show_help_menu_items(list, product, menus.actions, menus.draft);
            });
        });
    }

    // What is loaded, centred on the window when there is room.
    if (row.title_x) {
        const gui::Rect box{{*row.title_x, full_top},
                            {*row.title_x + row.title_width, full_bottom}};
        // title_width includes 12 points of slack when there is room, so a title that fits is not
        // elided by a rounding difference.
        const gui::Galley g = ctx.layout(title, title_font, gui::TextWrap::Elide, row.title_width);
        gui::Painter p = ui.painter().with_clip_rect(box.intersect(ui.clip_rect()));
        p.galley({box.min.x, box.center().y - g.size.y / 2.0F}, g, colors.text_muted);
        const gui::Response hover =
            ui.interact(box, gui::Id::from_text("ondrel-window-title"), gui::Sense::hover());
        // The tooltip gives the full title, and only when the bar shows a shortened one.
        if (g.elided) ui.on_hover_text(hover, title);
    }

    bool close = false;
    {
        // Placed back from the content's right edge by the same width that layout_title_row set
        // aside, which leaves one spacing between the two sides.
        gui::Ui buttons =
            ui.new_child(area(gui::Rect{{x0 + content.width() - ecomp::kWindowControlsWidth, y0},
                                        {x0 + content.width(), y0 + ecomp::kWindowControlsHeight}},
                              "window-controls"));
        // Unreported focus counts as focused.
        close = ecomp::show_window_controls(buttons, colors, maximized,
                                            ctx.viewport().focused.value_or(true), labels);
    }

    // Half a point up, so the 1-point stroke lies wholly inside the bar's last point. It uses the
    // root's painter to run the full width, margins included, and comes last to lie over the bar's
    // content.
    root.painter().hline(bar.min.x, bar.max.x, bar.max.y - 0.5F, gui::Stroke{1.0F, colors.border});
    return close;
}

}  // namespace ondrel::shell
