/*
 * Records painted shapes by layer and works out the order in which the layers are drawn. Shapes
 * keep text, points, vertices and indices as ranges into pools owned by the log, so a range means
 * something just for the log that issued it, and until clear() runs. A pass fills layers through
 * layer(), may lift some with raise(), and ends with finish_pass(), which computes the paint
 * order. The describe() functions turn the result into readable lines and depend on that order
 * being current.
 */
#include "ondrel/gui/shape.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace ondrel::gui {

namespace {

// Two hex digits per channel with alpha last, so 255, 143, 0, 255 becomes #ff8f00ff.
std::string color_text(Color32 c) {
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", c.r, c.g, c.b, c.a);
}

std::string stroke_text(const Stroke& s) {
    // A stroke that draws nothing reads the same whatever width or colour it still carries.
    if (s.is_empty()) return "none";
    return fmt::format("{} {}", s.width, color_text(s.color));
}

std::string_view kind_text(StrokeKind k) {
    switch (k) {
        case StrokeKind::Inside:
            return "inside";
        case StrokeKind::Middle:
            return "middle";
        case StrokeKind::Outside:
            return "outside";
    }
    // Reached by a value without a case above. With no default label, compilers can warn when a
    // new enumerator is not handled.
    return "?";
}

std::string rect_text(const Rect& r) {
    return fmt::format("({},{})-({},{})", r.min.x, r.min.y, r.max.x, r.max.y);
}

// Corners go row by row, top pair and then bottom pair, not clockwise.
std::string radius_text(CornerRadius c) {
    return fmt::format("[{},{},{},{}]", c.nw, c.ne, c.sw, c.se);
}

std::string_view family_text(FontFamily f) {
    switch (f) {
        case FontFamily::Proportional:
            return "proportional";
        case FontFamily::Monospace:
            return "monospace";
        case FontFamily::Named:
            return "named";
    }
    return "?";
}

}  // namespace

LayerId LayerId::background() {
    return {Order::Background, Id::from_text("background")};
}

// Picks the format at compile time from the shape's type. Paths and texts hold just pool ranges,
// resolved here against this log, so a shape recorded by another log would print unrelated data.
std::string ShapeLog::describe(const Shape& shape) const {
    return std::visit(
        [this](const auto& s) -> std::string {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, RectShape>) {
                return fmt::format("rect {} r={} fill={} stroke={} {}", rect_text(s.rect),
                                   radius_text(s.corner_radius), color_text(s.fill),
                                   stroke_text(s.stroke), kind_text(s.stroke_kind));
            } else if constexpr (std::is_same_v<T, CircleShape>) {
                return fmt::format("circle ({},{}) radius={} fill={} stroke={}", s.center.x,
                                   s.center.y, s.radius, color_text(s.fill), stroke_text(s.stroke));
            } else if constexpr (std::is_same_v<T, LineShape>) {
                return fmt::format("line ({},{})-({},{}) stroke={}", s.a.x, s.a.y, s.b.x, s.b.y,
                                   stroke_text(s.stroke));
            } else if constexpr (std::is_same_v<T, PathShape>) {
                std::string pts;
                for (const auto p : points(s.points)) pts += fmt::format(" ({},{})", p.x, p.y);
                return fmt::format("path{} {} fill={} stroke={}", pts, s.closed ? "closed" : "open",
                                   color_text(s.fill), stroke_text(s.stroke));
            } else if constexpr (std::is_same_v<T, MeshShape>) {
                // Counts stand in for the contents: meshes that differ just in positions or
                // colours give the same line.
                return fmt::format("mesh vertices={} indices={} texture={}", s.vertices.count,
                                   s.indices.count, s.texture);
            } else if constexpr (std::is_same_v<T, TextShape>) {
                return fmt::format("text ({},{}) \"{}\" {} {} color={} width={}", s.pos.x, s.pos.y,
                                   text(s.text), family_text(s.family), s.font_size,
                                   color_text(s.color), s.width);
            } else if constexpr (std::is_same_v<T, ShadowShape>) {
                return fmt::format("shadow {} r={} offset=({},{}) blur={} spread={} color={}",
                                   rect_text(s.rect), radius_text(s.corner_radius),
                                   s.shadow.offset.x, s.shadow.offset.y, s.shadow.blur,
                                   s.shadow.spread, color_text(s.shadow.color));
            } else {
                // A shape type without a branch above compiles and lands here.
                return "placeholder";
            }
        },
        shape);
}

// Lines come out in drawing order, bottom layer first. After clear() the result stays empty until
// finish_pass() has run, even if shapes were added.
std::vector<std::string> ShapeLog::describe() const {
    std::vector<std::string> out;
    for (const auto index : paint_order_) {
        for (const auto& clipped : layers_[index].shapes) out.push_back(describe(clipped.shape));
    }
    return out;
}

std::size_t ShapeLog::shape_count() const {
    std::size_t n = 0;
    // Slots from used_layers_ onwards are leftovers kept for reuse and do not count.
    for (std::size_t i = 0; i < used_layers_; ++i) n += layers_[i].shapes.size();
    return n;
}

// Layer slots stay in layers_ for the next pass; just their contents go. Ranges handed out earlier
// no longer refer to their data.
void ShapeLog::clear() {
    for (std::size_t i = 0; i < used_layers_; ++i) layers_[i].shapes.clear();
    used_layers_ = 0;
    next_use_ = 0;
    next_raise_ = 0;
    paint_order_.clear();
    text_.clear();
    points_.clear();
    vertices_.clear();
    indices_.clear();
}

// Finds the layer by linear search or claims the next slot, adding one when no leftover slot
// remains.
LayerShapes& ShapeLog::layer(LayerId id) {
    for (std::size_t i = 0; i < used_layers_; ++i) {
        if (layers_[i].layer == id) return layers_[i];
    }
    if (used_layers_ == layers_.size()) layers_.emplace_back();
    auto& slot = layers_[used_layers_++];
    slot.layer = id;
    // Numbers layers by first appearance, which finish_pass() uses to break ties within one order.
    slot.first_use = next_use_++;
    slot.shapes.clear();
    return slot;
}

// Creates the layer if this pass has not used it yet. Raising A and then B gives them 2^48 and
// 2^48 + 1, so B is drawn over A, and both over unraised layers of the same order. A raise does
// not cross into another order, and clear() forgets it.
void ShapeLog::raise(LayerId id) {
    // Above any use count a pass can reach.
    layer(id).first_use = (std::uint64_t{1} << 48U) + next_raise_++;
}

PoolRange ShapeLog::add_text(std::string_view text) {
    // The offset is read before appending: with 10 bytes pooled, adding 3 returns offset 10 and
    // size 3. Both are 32-bit, which bounds the pool's usable size.
    const PoolRange r{static_cast<std::uint32_t>(text_.size()),
                      static_cast<std::uint32_t>(text.size())};
    text_.append(text);
    return r;
}

// The span must not view points_ itself, because insert may move the storage it is reading from.
PoolRange ShapeLog::add_points(std::span<const Vec2> points) {
    const PoolRange r{static_cast<std::uint32_t>(points_.size()),
                      static_cast<std::uint32_t>(points.size())};
    points_.insert(points_.end(), points.begin(), points.end());
    return r;
}

PoolRange ShapeLog::add_vertices(std::span<const Vertex> vertices) {
    const PoolRange r{static_cast<std::uint32_t>(vertices_.size()),
                      static_cast<std::uint32_t>(vertices.size())};
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    return r;
}

// Values are stored unchanged and count from the mesh's own first vertex, not from the start of
// the vertex pool.
PoolRange ShapeLog::add_indices(std::span<const std::uint32_t> indices) {
    const PoolRange r{static_cast<std::uint32_t>(indices_.size()),
                      static_cast<std::uint32_t>(indices.size())};
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    return r;
}

// Sorts slot numbers and leaves the slots in place. Run it after the last layer() or raise() of
// the pass, since later changes do not reach paint_order_.
void ShapeLog::finish_pass() {
    paint_order_.clear();
    for (std::uint32_t i = 0; i < used_layers_; ++i) paint_order_.push_back(i);
    // Few layers: an insertion sort, stable and without the temporary buffer
    // that std::stable_sort allocates on every frame.
    const auto before = [this](std::uint32_t a, std::uint32_t b) {
        const auto& la = layers_[a];
        const auto& lb = layers_[b];
        if (la.layer.order != lb.layer.order) return la.layer.order < lb.layer.order;
        return la.first_use < lb.first_use;
    };
    for (std::size_t i = 1; i < paint_order_.size(); ++i) {
        // Entries before i are already sorted, so entry i moves forward until its neighbour no
        // longer belongs after it.
        for (std::size_t j = i; j > 0 && before(paint_order_[j], paint_order_[j - 1]); --j) {
            std::swap(paint_order_[j], paint_order_[j - 1]);
        }
    }
}

}  // namespace ondrel::gui
