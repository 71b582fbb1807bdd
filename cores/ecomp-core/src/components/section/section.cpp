/*
 * Lays out a section heading: an optional eyebrow line in capitals, a title row with icon and
 * trailing items, a description and a divider. Both show_section forms go to section, which stacks
 * the parts in one child column and leaves the title row to title_row. The row has to be sized
 * before its trailing items run, so title_row works from sizes kept in the context by an earlier
 * pass, then measures again and stores the result. Where the new sizes would change the look, it
 * asks for the pass to be discarded.
 */
#include "ondrel/ecomp/section.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/text/ascii.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kIconBox = 14.0F;
constexpr float kIconSize = 13.5F;

constexpr std::string_view kTrailingMeasuredReason = "section header measured its actions";

using Trailing = gui::FunctionRef<void(gui::Ui&)>;

// A null trailing means no actions: nothing is stored, and the title and icon alone size the row.
// The stored sizes hang on ui's id, so a section whose id changes starts again from the defaults.
void title_row(gui::Ui& ui, const ThemeTokens& tokens, const SectionOptions& options,
               const Trailing* trailing) {
    const gui::FontId font = heading_font_id(ui, options.large ? 22.0F : 15.5F);
    const bool icon = !options.large && options.icon != ICON_NONE;
    const gui::TextWrap wrap = options.large ? gui::TextWrap::Wrap : gui::TextWrap::None;
    const gui::Vec2 title_size =
        ui.ctx().layout(options.title, font, wrap, ui.available_width()).size;
    // The row is as high as its trailing items were in the last pass, so that
    // a button taller than the title sits in the row, not above the heading.
    const gui::Id trailing_id = ui.id().with("trailing-height");
    // With nothing stored yet, the height of one control is the first guess.
    const float trailing_height =
        trailing == nullptr
            ? 0.0F
            : ui.ctx()
                  .get_temp<float>(trailing_id)
                  .value_or(control_metrics(ControlSize::Auto, tokens.comfortable).height);
    // The height needed without trailing items. A title 18 high beside buttons 24 high gives a row
    // of 24.
    const float least = std::max(title_size.y, icon ? kIconBox : 0.0F);
    const gui::Rect row_rect = gui::Rect::from_min_size(
        ui.cursor(), {ui.available_width(), std::max(least, trailing_height)});
    gui::UiBuilder row;
    row.max_rect = row_rect;
    // Right to left lets the large form place its trailing items first, against the right edge.
    row.layout = options.large ? gui::Layout::right_to_left(gui::Align::Center)
                               : gui::Layout::left_to_right(gui::Align::Center);
    // The normal form's title keeps to one line in what the icon and the
    // trailing items (as wide as in the last pass) leave; a longer title (a
    // long translation in a narrow card) ends in "…".
    const gui::Id trailing_width_id = ui.id().with("trailing-width");
    const float trailing_width =
        trailing == nullptr ? 0.0F : ui.ctx().get_temp<float>(trailing_width_id).value_or(0.0F);
    float before_title = 0.0F;  // what the icon takes, measured in the row
    // Reads before_title by reference, so the icon must be placed before the first call. A row of
    // 300 with 20 before the title, items 80 wide and a spacing of 8 leaves 300 - 20 - 88 = 192;
    // items of width 0 take no spacing either.
    const auto title_room = [&](float beside) {
        const float room = row_rect.width() - before_title;
        return std::max(room - (beside > 0.0F ? beside + ui.item_spacing().x : 0.0F), 0.0F);
    };
    const auto run_trailing = [&](gui::Ui& r) {
        if (trailing == nullptr) return;
        gui::UiBuilder end;
        end.layout = gui::Layout::right_to_left(gui::Align::Center);
        const gui::Rect drawn_rect = r.child(std::move(end), *trailing).rect;
        bool changed = false;
        // The large form stores no width, because its title is laid out after the items in the
        // same pass. Differences up to half a point are ignored, so that rounding does not keep
        // asking for new passes.
        if (!options.large && std::abs(drawn_rect.width() - trailing_width) > 0.5F) {
            ui.ctx().insert_temp(trailing_width_id, drawn_rect.width());
            // The cut differs only when the title does not fit beside the wider of the two.
            changed = title_size.x > title_room(std::max(drawn_rect.width(), trailing_width));
        }
        // Centred items reach as far below the row's middle as above it.
        const float drawn = std::max(2.0F * (drawn_rect.max.y - row_rect.center().y), 0.0F);
        if (std::abs(drawn - trailing_height) > 0.5F) {
            ui.ctx().insert_temp(trailing_id, drawn);
            // Compares whole rows, not items: beside a title 20 high, items that shrink from 18 to
            // 16 are stored, but the row stays at 20 and needs no new pass.
            changed = changed || std::abs(std::max(least, drawn) - row_rect.height()) > 0.5F;
        }
        if (changed) ui.ctx().request_discard(kTrailingMeasuredReason);
    };
    ui.child(std::move(row), [&](gui::Ui& r) {
        // Claims the full row height at zero width, so that what follows starts below the row even
        // when its contents are lower.
        r.expand_to_include(gui::Rect::from_min_size(row_rect.min, {0.0F, row_rect.height()}));
        if (options.large) {
            // Trailing items first, from the right; the title wraps in what is left.
            run_trailing(r);
            gui::UiBuilder start;
            start.layout = gui::Layout::left_to_right(gui::Align::Center);
            // The row's cursor has moved left past the trailing items and so marks the title's
            // right edge.
            start.max_rect = gui::Rect{row_rect.min, {r.cursor().x, row_rect.max.y}};
            r.child(std::move(start), [&](gui::Ui& s) {
                s.label_styled(options.title, font, tokens.text, gui::TextWrap::Wrap);
            });
            return;
        }
        if (icon) {
            const gui::Response box =
                r.allocate_exact_size({kIconBox, kIconBox}, gui::Sense::hover());
            gui::Painter painter = r.painter();
            (void)paint_icon(options.icon, painter,
                             gui::Rect::from_center_size(box.rect.center(), {kIconSize, kIconSize}),
                             tokens.accent_strong);
            r.add_space(2.0F);
        }
        // Found by subtraction, so it includes the spacing around the icon as well as its box.
        before_title = row_rect.width() - r.available_width();
        const gui::Galley title =
            r.ctx().layout(options.title, font, gui::TextWrap::Elide, title_room(trailing_width));
        const gui::Response label = r.allocate_exact_size(title.size, gui::Sense::hover());
        if (r.is_rect_visible(label.rect))
            r.widget_painter().galley(label.rect.min, title, tokens.text);
        // The record carries the whole title even when the drawn one is cut.
        r.record(gui::widget_info(label.id, gui::Role::Label, options.title, r.is_enabled(),
                                  label.rect));
        if (title.elided) r.on_hover_text(label, options.title);
        run_trailing(r);
    });
}

gui::Response section(gui::Ui& ui, const SectionOptions& options, const Trailing* trailing) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    gui::UiBuilder column;
    column.layout = gui::Layout::top_down(gui::Align::Min);
    return ui.child(std::move(column), [&](gui::Ui& c) {
        // Full width at zero height: the returned response spans the column even when its texts
        // are short.
        c.expand_to_include(gui::Rect::from_min_size(c.cursor(), {c.available_width(), 0.0F}));
        c.set_item_spacing({c.item_spacing().x, options.large ? 4.0F : 2.0F});
        if (options.eyebrow) {
            c.label_styled(
                text::to_ascii_upper(*options.eyebrow), {10.5F, gui::FontFamily::Proportional, {}},
                options.large ? tokens.text_muted : tokens.accent_strong, gui::TextWrap::None);
        }
        title_row(c, tokens, options, trailing);
        if (options.description) {
            c.label_styled(*options.description, {12.5F, gui::FontFamily::Proportional, {}},
                           tokens.text_muted, gui::TextWrap::Wrap);
        }
        if (options.divider) {
            c.add_space(6.0F);
            paint_divider_strip(c, tokens.border);
        }
    });
}

}  // namespace

// Takes its space before the visibility test, so that a strip scrolled out of view still holds its
// place in the layout.
void paint_divider_strip(gui::Ui& ui, gui::Color32 colour) {
    const gui::Response strip =
        ui.allocate_exact_size({ui.available_width(), 1.0F}, gui::Sense::hover());
    if (!ui.is_rect_visible(strip.rect)) return;
    const float y = strip.rect.center().y;
    ui.painter().hline(strip.rect.min.x, strip.rect.max.x, y, gui::Stroke{1.0F, colour});
}

gui::Response show_section(gui::Ui& ui, const SectionOptions& options) {
    return section(ui, options, nullptr);
}

// The reference is passed on by address; that is enough, as section runs it before returning.
gui::Response show_section(gui::Ui& ui, const SectionOptions& options, Trailing trailing) {
    return section(ui, options, &trailing);
}

}  // namespace ondrel::ecomp
