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

void title_row(gui::Ui& ui, const ThemeTokens& tokens, const SectionOptions& options,
               const Trailing* trailing) {
    const gui::FontId font = heading_font_id(ui, options.large ? 22.0F : 15.5F);
    const bool icon = !options.large && options.icon != ICON_NONE;
    const gui::TextWrap wrap = options.large ? gui::TextWrap::Wrap : gui::TextWrap::None;
    const float title_height =
        ui.ctx().layout(options.title, font, wrap, ui.available_width()).size.y;
    // The row is as high as its trailing items were in the last pass, so that
    // a button taller than the title sits in the row, not above the heading.
    const gui::Id trailing_id = ui.id().with("trailing-height");
    const float trailing_height =
        trailing == nullptr
            ? 0.0F
            : ui.ctx()
                  .get_temp<float>(trailing_id)
                  .value_or(control_metrics(ControlSize::Auto, tokens.comfortable).height);
    const float least = std::max(title_height, icon ? kIconBox : 0.0F);
    const gui::Rect row_rect = gui::Rect::from_min_size(
        ui.cursor(), {ui.available_width(), std::max(least, trailing_height)});
    gui::UiBuilder row;
    row.max_rect = row_rect;
    row.layout = options.large ? gui::Layout::right_to_left(gui::Align::Center)
                               : gui::Layout::left_to_right(gui::Align::Center);
    const auto run_trailing = [&](gui::Ui& r) {
        if (trailing == nullptr) return;
        gui::UiBuilder end;
        end.layout = gui::Layout::right_to_left(gui::Align::Center);
        // Centred items reach as far below the row's middle as above it.
        const float bottom = r.child(std::move(end), *trailing).rect.max.y;
        const float drawn = std::max(2.0F * (bottom - row_rect.center().y), 0.0F);
        if (std::abs(drawn - trailing_height) <= 0.5F) return;
        ui.ctx().insert_temp(trailing_id, drawn);
        if (std::abs(std::max(least, drawn) - row_rect.height()) > 0.5F)
            ui.ctx().request_discard(kTrailingMeasuredReason);
    };
    ui.child(std::move(row), [&](gui::Ui& r) {
        r.expand_to_include(gui::Rect::from_min_size(row_rect.min, {0.0F, row_rect.height()}));
        if (options.large) {
            // Trailing items first, from the right; the title wraps in what is left.
            run_trailing(r);
            gui::UiBuilder start;
            start.layout = gui::Layout::left_to_right(gui::Align::Center);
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
        r.label_styled(options.title, font, tokens.text, gui::TextWrap::None);
        run_trailing(r);
    });
}

gui::Response section(gui::Ui& ui, const SectionOptions& options, const Trailing* trailing) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    gui::UiBuilder column;
    column.layout = gui::Layout::top_down(gui::Align::Min);
    return ui.child(std::move(column), [&](gui::Ui& c) {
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

gui::Response show_section(gui::Ui& ui, const SectionOptions& options, Trailing trailing) {
    return section(ui, options, &trailing);
}

}  // namespace ondrel::ecomp
