/*
 * Draws two panes separated by a draggable handle and remembers the size of the primary pane
 * between frames. show_split_pane loads the stored size, limits it with split_bounds, cuts the
 * area with split_rects, runs both bodies and only then reads the handle. The new size is stored
 * at the end, so a drag moves the panes on the next pass, not the current one.
 */
#include "ondrel/ecomp/split_pane.hpp"

#include <algorithm>
#include <cmath>

#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {

namespace {

constexpr gui::Vec2 kMinArea{96.0F, 64.0F};

struct SplitRects {
    gui::Rect primary;
    gui::Rect handle;
    gui::Rect secondary;
};

// The size s is the extent of the primary pane along the split axis, measured from the edge it
// sits on. The three rectangles share their borders and fill the area without overlap. The default
// branch serves the primary pane on the left.
SplitRects split_rects(gui::Rect a, SplitSide side, float s) {
    const float h = kSplitHandle;
    switch (side) {
        case SplitSide::PrimaryRight:
            return {{{a.max.x - s, a.min.y}, a.max},
                    {{a.max.x - s - h, a.min.y}, {a.max.x - s, a.max.y}},
                    {a.min, {a.max.x - s - h, a.max.y}}};
        case SplitSide::PrimaryTop:
            return {{a.min, {a.max.x, a.min.y + s}},
                    {{a.min.x, a.min.y + s}, {a.max.x, a.min.y + s + h}},
                    {{a.min.x, a.min.y + s + h}, a.max}};
        case SplitSide::PrimaryBottom:
            return {{{a.min.x, a.max.y - s}, a.max},
                    {{a.min.x, a.max.y - s - h}, {a.max.x, a.max.y - s}},
                    {a.min, {a.max.x, a.max.y - s - h}}};
        default:
            return {{a.min, {a.min.x + s, a.max.y}},
                    {{a.min.x + s, a.min.y}, {a.min.x + s + h, a.max.y}},
                    {{a.min.x + s + h, a.min.y}, a.max}};
    }
}

// The salt keeps ids inside the two panes apart, since both are children of the same parent.
// Clipping to rect stops a body from painting over the handle or the other pane.
void run_pane(gui::Ui& ui, gui::Rect rect, std::string_view salt,
              gui::FunctionRef<void(gui::Ui&)> body) {
    gui::UiBuilder b;
    b.id_salt = ui.id().with(salt);
    b.max_rect = rect;
    b.clip_rect = rect;
    b.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui pane = ui.new_child(std::move(b));
    pane.expand_to_include(rect);
    body(pane);
}

void paint_handle(gui::Ui& ui, const ThemeTokens& tokens, gui::Rect handle, bool vertical_line,
                  bool hovered, bool dragged) {
    if (!ui.is_rect_visible(handle)) return;
    gui::Painter painter = ui.painter();
    const bool active = hovered || dragged;
    // Dragging is tested first, so the handle keeps the full accent colour even while it also
    // counts as hovered.
    const gui::Color32 line = dragged   ? tokens.accent
                              : hovered ? mix_color(tokens.border, tokens.accent, 0.55F)
                                        : tokens.border;
    const gui::Stroke stroke{active ? 1.5F : 1.0F, line};
    const gui::Vec2 c = handle.center();
    if (vertical_line) {
        painter.vline(c.x, handle.min.y, handle.max.y, stroke);
    } else {
        painter.hline(handle.min.x, handle.max.x, c.y, stroke);
    }
    const float across = active ? 3.0F : 2.0F;
    const float along = active ? 26.0F : 14.0F;
    const gui::Vec2 grip = vertical_line ? gui::Vec2{across, along} : gui::Vec2{along, across};
    painter.rect_filled(
        gui::Rect::from_center_size(c, grip), gui::CornerRadius::same(2),
        active ? tokens.accent : mix_color(tokens.border, tokens.text_muted, 0.35F));
}

}  // namespace

// Each minimum is capped at half the usable length, so the two can't contradict each other when
// space is short. With 400 usable and minimums of 150 and 300, half is 200, lower is 150 and upper
// is 400 - 200 = 200.
SplitBounds split_bounds(float length, float min_primary, float min_secondary) {
    const float usable = std::max(length - kSplitHandle, 2.0F);
    const float half = usable / 2.0F;
    // NaN has to be replaced here, because std::min(NaN, half) returns its first argument and
    // would carry NaN into both bounds.
    const float m1 = std::isnan(min_primary) ? half : min_primary;
    const float m2 = std::isnan(min_secondary) ? half : min_secondary;
    const float lower = std::min(m1, half);
    // Keeps upper at or above lower, which std::clamp requires of the bounds in show_split_pane.
    return {lower, std::max(lower, usable - std::min(m2, half))};
}

void show_split_pane(gui::Ui& ui, const SplitPaneOptions& options,
                     gui::FunctionRef<void(gui::Ui&)> primary,
                     gui::FunctionRef<void(gui::Ui&)> secondary) {
    gui::Context& ctx = ui.ctx();
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const gui::Id id = ui.id().with(options.id);
    const float stored = load_split_size(ctx, id).value_or(options.default_size);

    const gui::Vec2 available = ui.available_size();
    const gui::Response area = ui.allocate_exact_size(
        {std::max(available.x, kMinArea.x), std::max(available.y, kMinArea.y)},
        gui::Sense::hover());
    const bool across_width =
        options.side == SplitSide::PrimaryLeft || options.side == SplitSide::PrimaryRight;
    const float length = across_width ? area.rect.width() : area.rect.height();
    const SplitBounds bounds = split_bounds(length, options.min_primary, options.min_secondary);
    // A stored or default size that is NaN or infinite falls back to the lower bound, as
    // std::clamp can't repair NaN.
    const auto clamp = [&](float v) {
        return std::isfinite(v) ? std::clamp(v, bounds.lower, bounds.upper) : bounds.lower;
    };
    const float s = clamp(stored);

    const SplitRects rects = split_rects(area.rect, options.side, s);
    gui::UiBuilder region;
    region.id_salt = id;
    region.max_rect = area.rect;
    gui::Ui inner = ui.new_child(std::move(region));
    run_pane(inner, rects.primary, "primary", primary);
    run_pane(inner, rects.secondary, "secondary", secondary);

    // The handle has its own id under the split id, and is registered after both panes have run.
    const gui::Response handle =
        ui.interact(rects.handle, id.with("handle"), gui::Sense::click_and_drag());
    if (handle.hovered || handle.dragged) {
        ctx.set_cursor(across_width ? gui::CursorIcon::ResizeHorizontal
                                    : gui::CursorIcon::ResizeVertical);
    }
    float next = s;
    if (handle.double_clicked) {
        next = clamp(options.default_size);
    } else if (handle.dragged) {
        const float moved = across_width ? handle.drag_delta.x : handle.drag_delta.y;
        // A primary pane on the right or bottom grows when the pointer moves towards smaller
        // coordinates. At size 200, a drag of -10 there gives 200 - (-10) = 210.
        const bool grows_forward =
            options.side == SplitSide::PrimaryLeft || options.side == SplitSide::PrimaryTop;
        next = clamp(grows_forward ? s + moved : s - moved);
    }
    paint_handle(ui, tokens, rects.handle, across_width, handle.hovered, handle.dragged);
    // Runs on every pass, dragged or not, so a size that was clamped to a smaller area replaces
    // the remembered one.
    store_split_size(ctx, id, next);
}

}  // namespace ondrel::ecomp
