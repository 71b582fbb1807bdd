/*
 * Places widgets one after another inside a rectangle and gives each one an id, an interaction and
 * a painted look. A cursor marks where the next widget goes and moves in the layout's direction,
 * while min_rect_ grows to cover what has been placed. Nested regions are child Ui objects that
 * run their own cursor; the parent then reads the child's bounds and moves its own cursor past
 * them. Widgets follow one order: measure, allocate, interact, paint if visible, record.
 */
#include "ondrel/gui/ui.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "context_state.hpp"
#include "ondrel/gui/imgui_scope.hpp"

namespace ondrel::gui {

// Searches this entry only, not its parents. The pointer refers into tags and lasts as long as
// they are unchanged.
const std::any* UiStackEntry::tag(std::string_view key) const {
    for (const auto& [k, v] : tags) {
        if (k == key) return &v;
    }
    return nullptr;
}

Ui::Ui(Context& ctx, LayerId layer, Id id, Rect max_rect, Rect clip, Layout layout, UiKind kind,
       const UiStackEntry* parent, std::shared_ptr<const Style> style, bool enabled)
    : ctx_(&ctx),
      layer_(layer),
      clip_(clip),
      layout_(layout),
      enabled_(enabled),
      style_(std::move(style)) {
    stack_.id = id;
    stack_.kind = kind;
    stack_.max_rect = max_rect;
    stack_.parent = parent;
    // The cursor starts in the corner the layout grows away from: top right for RightToLeft,
    // bottom left for BottomUp, otherwise top left.
    cursor_ = layout.direction == Direction::RightToLeft ? Vec2{max_rect.max.x, max_rect.min.y}
              : layout.direction == Direction::BottomUp  ? Vec2{max_rect.min.x, max_rect.max.y}
                                                         : max_rect.min;
    // Starts as an empty rectangle at the cursor, so a Ui that places nothing reports zero size.
    min_rect_ = {cursor_, cursor_};
    // A copy: a later set_style leaves the spacing as it was. The style pointer must not be null
    // here.
    item_spacing_ = style_->spacing.item_spacing;
}

Painter Ui::painter() const {
    return Painter(*ctx_, layer_, clip_);
}

Painter Ui::widget_painter() const {
    Painter p = painter();
    if (!enabled_) p.set_opacity(kDisabledOpacity);
    return p;
}

void Ui::set_style(std::shared_ptr<const Style> style) {
    if (style) style_ = std::move(style);
}

// Measures from the cursor to the side the layout grows towards. The result is not clamped: it is
// negative once the cursor has passed that side, and infinite if the side is.
Vec2 Ui::available_size() const {
    const Rect m = stack_.max_rect;
    switch (layout_.direction) {
        case Direction::RightToLeft:
            return {cursor_.x - m.min.x, m.max.y - cursor_.y};
        case Direction::BottomUp:
            return {m.max.x - cursor_.x, cursor_.y - m.min.y};
        default:
            return {m.max.x - cursor_.x, m.max.y - cursor_.y};
    }
}

Id Ui::next_auto_id() {
    // The id depends on how many automatic ids were taken before it, so a widget added or left out
    // shifts those after it. A child with an id_salt takes none from the counter.
    return stack_.id.with(auto_id_counter_++);
}

namespace {

float place_cross(Align align, float min, float max, float size) {
    // An unbounded range has no centre or far end, so everything starts at min. Otherwise a size
    // of 40 centred in 0 to 100 starts at 30.
    if (!std::isfinite(max) || align == Align::Min) return min;
    if (align == Align::Center) return (min + max) * 0.5F - size * 0.5F;
    return max - size;
}

}  // namespace

// Gives out the full desired size even where it runs past max_rect. The spacing goes into the
// cursor but not into min_rect_: at y 10 with height 20 and spacing 4, TopDown returns 10 to 30
// and leaves the cursor at 34.
Rect Ui::allocate_space(Vec2 desired) {
    const Rect m = stack_.max_rect;
    Rect r;
    switch (layout_.direction) {
        case Direction::TopDown:
        case Direction::BottomUp: {
            float w = desired.x;
            // Justifying only widens: an item larger than the space keeps its own size.
            if (layout_.cross_justify && std::isfinite(m.max.x)) w = std::max(w, m.max.x - m.min.x);
            const float x = place_cross(layout_.cross_align, m.min.x, m.max.x, w);
            if (layout_.direction == Direction::TopDown) {
                r = Rect::from_min_size({x, cursor_.y}, {w, desired.y});
                cursor_.y = r.max.y + item_spacing_.y;
            } else {
                // The cursor is the item's bottom edge here: from 100, a height of 20 gives 80 to
                // 100, and spacing 4 leaves the cursor at 76.
                r = Rect::from_min_size({x, cursor_.y - desired.y}, {w, desired.y});
                cursor_.y = r.min.y - item_spacing_.y;
            }
            break;
        }
        case Direction::LeftToRight:
        case Direction::RightToLeft: {
            float h = desired.y;
            if (layout_.cross_justify && std::isfinite(m.max.y)) h = std::max(h, m.max.y - m.min.y);
            const float y = place_cross(layout_.cross_align, m.min.y, m.max.y, h);
            if (layout_.direction == Direction::LeftToRight) {
                r = Rect::from_min_size({cursor_.x, y}, {desired.x, h});
                cursor_.x = r.max.x + item_spacing_.x;
            } else {
                r = Rect::from_min_size({cursor_.x - desired.x, y}, {desired.x, h});
                cursor_.x = r.min.x - item_spacing_.x;
            }
            break;
        }
    }
    min_rect_ = min_rect_.union_with(r);
    return r;
}

Response Ui::allocate_exact_size(Vec2 size, Sense sense) {
    const Rect r = allocate_space(size);
    return interact(r, next_auto_id(), sense);
}

// For a rectangle the caller has placed itself; allocate_space would choose the position.
Response Ui::allocate_rect(Rect rect, Sense sense) {
    advance_past(rect);
    return interact(rect, next_auto_id(), sense);
}

void Ui::advance_past(Rect rect) {
    expand_to_include(rect);
    switch (layout_.direction) {
        case Direction::TopDown:
            // The cursor never moves back. At 50 with spacing 4, a rectangle ending at 30 leaves
            // it there, and one ending at 60 moves it to 64.
            cursor_.y = std::max(cursor_.y, rect.max.y + item_spacing_.y);
            break;
        case Direction::BottomUp:
            cursor_.y = std::min(cursor_.y, rect.min.y - item_spacing_.y);
            break;
        case Direction::LeftToRight:
            cursor_.x = std::max(cursor_.x, rect.max.x + item_spacing_.x);
            break;
        case Direction::RightToLeft:
            cursor_.x = std::min(cursor_.x, rect.min.x - item_spacing_.x);
            break;
    }
}

Response Ui::interact(Rect rect, Id id, Sense sense) {
    return ctx_->interact(layer_, clip_, enabled_, id, rect, sense);
}

// Moves the cursor alone. min_rect_ does not grow, so space added after the last widget does not
// count in the size a parent sees.
void Ui::add_space(float amount) {
    switch (layout_.direction) {
        case Direction::TopDown:
            cursor_.y += amount;
            break;
        case Direction::BottomUp:
            cursor_.y -= amount;
            break;
        case Direction::LeftToRight:
            cursor_.x += amount;
            break;
        case Direction::RightToLeft:
            cursor_.x -= amount;
            break;
    }
}

void Ui::expand_to_include(Rect rect) {
    min_rect_ = min_rect_.union_with(rect);
}

Ui Ui::new_child(UiBuilder builder) {
    const Rect m = stack_.max_rect;
    // By default a child gets the room left from the cursor onwards; the two cases below mirror it
    // for layouts that grow left or up.
    Rect available{cursor_, m.max};
    if (layout_.direction == Direction::RightToLeft)
        available = {{m.min.x, cursor_.y}, {cursor_.x, m.max.y}};
    if (layout_.direction == Direction::BottomUp)
        available = {{cursor_.x, m.min.y}, {m.max.x, cursor_.y}};
    const Id id = builder.id_salt ? stack_.id.with(*builder.id_salt) : next_auto_id();
    // A child can narrow the clip but never draw outside its parent's.
    const Rect clip = builder.clip_rect ? clip_.intersect(*builder.clip_rect) : clip_;
    // The child keeps a raw pointer to stack_, so this Ui must stay alive and in place while the
    // child is used. A child of a disabled Ui is disabled whatever the builder says.
    Ui child(*ctx_, builder.layer.value_or(layer_), id, builder.max_rect.value_or(available), clip,
             builder.layout.value_or(layout_), builder.kind, &stack_, style_,
             enabled_ && !builder.disabled);
    child.stack_.tags = std::move(builder.tags);
    child.item_spacing_ = item_spacing_;
    return child;
}

Response Ui::child(UiBuilder builder, FunctionRef<void(Ui&)> body) {
    Ui c = new_child(std::move(builder));
    body(c);
    // Read after the body has run, since the bounds grow with each widget. new_child does not move
    // this cursor, so it is moved here.
    const Rect used = c.min_rect();
    advance_past(used);
    return ctx_->interact(layer_, clip_, enabled_, c.id(), used, Sense::hover());
}

Response Ui::horizontal(FunctionRef<void(Ui&)> body) {
    UiBuilder b;
    b.layout = Layout::left_to_right(Align::Center);
    const float row = style_->spacing.interact_size.y;
    // The fixed row height gives Align::Center a range to centre in: in a row from 100 to 124, an
    // item 14 high is placed at 105.
    b.max_rect = Rect{cursor_, {stack_.max_rect.max.x, cursor_.y + row}};
    return child(std::move(b), body);
}

Response Ui::bottom_panel(const PanelFrame& frame, FunctionRef<void(Ui&)> body) {
    const Rect space{{stack_.max_rect.min.x, cursor_.y}, stack_.max_rect.max};
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With 500 left, a height of 700 becomes 500.
    const float height = std::clamp(frame.height, 0.0F, std::max(space.height(), 0.0F));
    const Rect strip{{space.min.x, space.max.y - height}, space.max};
    if (is_rect_visible(strip)) painter().rect_filled(strip, frame.corner_radius, frame.fill);
    const Margin& m = frame.inner_margin;
    UiBuilder b;
    b.id_salt = frame.id;
    b.max_rect = Rect{{strip.min.x + m.left, strip.min.y + m.top},
                      {strip.max.x - m.right, strip.max.y - m.bottom}};
    b.clip_rect = strip;
    b.layout = frame.layout;
    Ui inner = new_child(std::move(b));
    // Replaces the id new_child derived from this Ui, so ids inside the panel depend on frame.id
    // alone.
    inner.stack_.id = frame.id;
    body(inner);
    // Later widgets get only what is above the strip.
    stack_.max_rect.max.y = strip.min.y;
    // The cursor stays where it is, because the strip lies at the far end and later widgets
    // continue above it.
    expand_to_include(strip);
    return ctx_->interact(layer_, clip_, enabled_, frame.id, strip, Sense::hover());
}

Response Ui::vertical(FunctionRef<void(Ui&)> body) {
    UiBuilder b;
    b.layout = Layout::top_down(Align::Min);
    return child(std::move(b), body);
}

Response Ui::label(std::string_view text) {
    return label_styled(text, style_->font_for(TextStyle::Body), style_->visuals.text_color(),
                        TextWrap::None);
}

Response Ui::label_styled(std::string_view text, const FontId& font, Color32 color, TextWrap wrap) {
    const float max_width = available_width();
    const Galley g = ctx_->layout(text, font, wrap, max_width);
    const Rect r = allocate_space(g.size);
    // Only painting is skipped when out of view; space, id and record are still needed to keep the
    // other widgets' places and ids the same.
    if (is_rect_visible(r)) {
        Painter p = widget_painter();
        p.galley(r.min, g, color);
    }
    const Response resp = interact(r, next_auto_id(), Sense::hover());
    record({resp.id, Role::Label, text, std::nullopt, enabled_, false, false, {}, r});
    return resp;
}

Response Ui::button(std::string_view text) {
    const auto& st = *style_;
    const FontId font = st.font_for(TextStyle::Button);
    const Galley g = ctx_->layout(text, font, TextWrap::None, 0.0F);
    const Vec2 pad = st.spacing.button_padding;
    const Vec2 size{g.size.x + 2.0F * pad.x,
                    std::max(g.size.y + 2.0F * pad.y, st.spacing.interact_size.y)};
    const Rect r = allocate_space(size);
    // Comes before painting, so the colours below show this call's press and hover state.
    const Response resp = interact(r, next_auto_id(), Sense::clickable());
    if (is_rect_visible(r)) {
        const auto& w = st.visuals.widgets;
        // The first match wins: disabled beats pressed, and pressed beats hovered or focused.
        const WidgetVisuals& v = !enabled_                        ? w.noninteractive
                                 : resp.is_pointer_button_down_on ? w.active
                                 : resp.hovered || resp.has_focus ? w.hovered
                                                                  : w.inactive;
        Painter p = widget_painter();
        // The expansion affects the painted frame only; the allocated and clickable area stays r.
        p.rect(r.expand(v.expansion), v.corner_radius, v.weak_bg_fill, v.bg_stroke,
               StrokeKind::Inside);
        p.galley({r.center().x - g.size.x * 0.5F, r.center().y - g.size.y * 0.5F}, g,
                 st.visuals.override_text_color.value_or(v.fg_stroke.color));
    }
    record({resp.id, Role::Button, text, std::nullopt, enabled_, false, false, {}, r});
    return resp;
}

void Ui::separator() {
    // An infinite width would make min_rect_ infinite too, so the line shrinks to nothing instead.
    const float w = std::isfinite(available_width()) ? available_width() : 0.0F;
    const Rect r = allocate_space({w, 1.0F});
    painter().hline(r.min.x, r.max.x, r.center().y,
                    style_->visuals.widgets.noninteractive.bg_stroke);
}

}  // namespace ondrel::gui
