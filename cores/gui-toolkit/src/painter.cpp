/*
 * Collects shapes for one layer under a clip rectangle and an opacity. The drawing methods build
 * shapes and hand them to add(), which fades their colours and appends them with the clip to the
 * layer's list in the context state. Path points and mesh data go into the shared shape log first,
 * and the shape keeps their ranges. Something that must lie under contents of yet unknown size can
 * reserve its place with add_placeholder() and fill it later with set().
 */
#include "ondrel/gui/painter.hpp"

#include <algorithm>
#include <cmath>

#include "context_state.hpp"

namespace ondrel::gui {

// A point is a pixel: the window draws at one pixel per point.
float snap_line_to_pixels(float at, float width) {
    if (!std::isfinite(at) || !std::isfinite(width)) return at;
    const float pixels = std::max(std::round(width), 1.0F);
    // Lines of odd pixel width are centred on a half pixel and even ones on a whole one, so that
    // their edges fall on pixel borders. At 10.3 a width of 1 gives round(9.8) + 0.5 = 10.5,
    // covering 10 to 11; a width of 2 gives 10, covering 9 to 11.
    const float half = std::fmod(pixels, 2.0F) * 0.5F;
    return std::round(at - half) + half;
}

Painter::Painter(Context& ctx, LayerId layer, Rect clip) : ctx_(&ctx), layer_(layer), clip_(clip) {}

Painter Painter::with_clip_rect(Rect clip) const {
    Painter p = *this;
    // The new clip is cut by the current one, so a derived painter cannot draw outside its
    // parent's clip.
    p.clip_ = clip_.intersect(clip);
    return p;
}

void Painter::set_opacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0F, 1.0F);
}

Color32 Painter::fade(Color32 c) const {
    return opacity_ >= 1.0F ? c : c.gamma_multiply(opacity_);
}

void Painter::add(Shape shape) {
    // Mesh colours live in the log and are faded in mesh(), so a MeshShape passes through here
    // unchanged.
    std::visit(
        [this](auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, RectShape> || std::is_same_v<T, CircleShape> ||
                          std::is_same_v<T, PathShape>) {
                s.fill = fade(s.fill);
                s.stroke.color = fade(s.stroke.color);
            } else if constexpr (std::is_same_v<T, LineShape>) {
                s.stroke.color = fade(s.stroke.color);
            } else if constexpr (std::is_same_v<T, TextShape>) {
                s.color = fade(s.color);
            } else if constexpr (std::is_same_v<T, ShadowShape>) {
                s.shadow.color = fade(s.shadow.color);
            }
        },
        shape);
    auto& s = ctx_->state();
    s.note_layer(layer_);
    s.shapes.layer(layer_).shapes.push_back({clip_, std::move(shape)});
}

void Painter::rect(Rect r, CornerRadius radius, Color32 fill, Stroke stroke, StrokeKind kind) {
    add(RectShape{r, radius, fill, stroke, kind});
}

void Painter::rect_filled(Rect r, CornerRadius radius, Color32 fill) {
    add(RectShape{r, radius, fill, {}, StrokeKind::Inside});
}

void Painter::rect_stroke(Rect r, CornerRadius radius, Stroke stroke, StrokeKind kind) {
    add(RectShape{r, radius, Color32::transparent(), stroke, kind});
}

void Painter::circle(Vec2 center, float radius, Color32 fill, Stroke stroke) {
    add(CircleShape{center, radius, fill, stroke});
}

void Painter::line_segment(Vec2 a, Vec2 b, Stroke stroke) {
    add(LineShape{a, b, stroke});
}

void Painter::hline(float x_min, float x_max, float y, Stroke stroke) {
    const float at = snap_line_to_pixels(y, stroke.width);
    add(LineShape{{x_min, at}, {x_max, at}, stroke});
}

void Painter::vline(float x, float y_min, float y_max, Stroke stroke) {
    const float at = snap_line_to_pixels(x, stroke.width);
    add(LineShape{{at, y_min}, {at, y_max}, stroke});
}

void Painter::path(std::span<const Vec2> points, bool closed, Color32 fill, Stroke stroke) {
    const auto range = ctx_->shape_log_mut().add_points(points);
    add(PathShape{range, closed, fill, stroke});
}

void Painter::mesh(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
                   std::uint64_t texture) {
    auto& log = ctx_->shape_log_mut();
    const auto v = log.add_vertices(vertices);
    if (opacity_ < 1.0F) {
        for (std::uint32_t i = 0; i < v.count; ++i)
            log.set_vertex_color(v.offset + i, fade(log.vertices(v)[i].color));
    }
    add(MeshShape{v, log.add_indices(indices), texture});
}

void Painter::shadow(Rect r, CornerRadius radius, Shadow shadow) {
    add(ShadowShape{r, radius, shadow});
}

void Painter::galley(Vec2 pos, const Galley& galley, Color32 color) {
    for (const auto& row : ctx_->rows(galley)) {
        add(TextShape{{pos.x, pos.y + row.y},
                      row.text,
                      galley.font_size,
                      galley.family,
                      galley.font_index,
                      color,
                      row.width});
    }
}

Rect Painter::text(Vec2 pos, Align2 anchor, std::string_view text, const FontId& font,
                   Color32 color) {
    const Galley g = ctx_->layout(text, font, TextWrap::None, 0.0F);
    auto place = [](Align a, float p, float size) {
        // For a position of 100 and a size of 40, Min starts at 100, Center at 80 and the
        // remaining case at 60.
        return a == Align::Min ? p : a == Align::Center ? p - size * 0.5F : p - size;
    };
    const Vec2 min{place(anchor.x, pos.x, g.size.x), place(anchor.y, pos.y, g.size.y)};
    galley(min, g, color);
    return Rect::from_min_size(min, g.size);
}

ShapeSlot Painter::add_placeholder() {
    auto& s = ctx_->state();
    s.note_layer(layer_);
    auto& layer = s.shapes.layer(layer_);
    // The slot holds indexes rather than pointers because the lists grow while more is drawn. The
    // subtraction relies on layer() returning an element of the array that layers() exposes.
    const auto layer_index = static_cast<std::size_t>(&layer - s.shapes.layers().data());
    layer.shapes.push_back({clip_, PlaceholderShape{}});
    return {layer_index, layer.shapes.size() - 1};
}

void Painter::set(ShapeSlot slot, std::span<const Shape> shapes) {
    auto& s = ctx_->state();
    if (slot.layer_index >= s.shapes.layers().size()) return;
    auto& list = s.shapes.layer_at_index(slot.layer_index).shapes;
    // A slot that is out of range or already filled is ignored.
    if (slot.shape_index >= list.size() ||
        !std::holds_alternative<PlaceholderShape>(list[slot.shape_index].shape)) {
        return;
    }
    // Fade and clip like any other shape, then move into the reserved slot.
    const std::size_t before = list.size();
    // add() appends to this painter's layer, so the painter has to be on the slot's layer for the
    // new shapes to turn up at the end of list.
    for (const auto& shape : shapes) add(shape);
    std::vector<ClippedShape> added(
        std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(before)),
        std::make_move_iterator(list.end()));
    // With five entries, slot 2 and two shapes, the list has grown to seven, is cut back to five,
    // loses the placeholder and ends at six. Entries behind the slot have then moved by one, so of
    // two slots in a layer the later one has to be filled first.
    list.resize(before);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(slot.shape_index));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(slot.shape_index),
                std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

}  // namespace ondrel::gui
