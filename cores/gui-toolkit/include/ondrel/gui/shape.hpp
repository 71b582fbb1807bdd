#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/style.hpp"

namespace ondrel::gui {

// A span of a per-frame pool (points, vertices, indices or text bytes).
struct PoolRange {
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
    constexpr bool operator==(const PoolRange&) const = default;
};

enum class StrokeKind : std::uint8_t { Inside, Middle, Outside };

struct RectShape {
    Rect rect;
    CornerRadius corner_radius;
    Color32 fill;
    Stroke stroke;
    StrokeKind stroke_kind = StrokeKind::Inside;
};
struct CircleShape {
    Vec2 center;
    float radius = 0.0F;
    Color32 fill;
    Stroke stroke;
};
struct LineShape {
    Vec2 a;
    Vec2 b;
    Stroke stroke;
};
struct PathShape {
    PoolRange points;
    bool closed = false;
    Color32 fill;
    Stroke stroke;
};
struct Vertex {
    Vec2 pos;
    Vec2 uv;
    Color32 color;
};
// Triangles with per-vertex colours; texture 0 is the font atlas' white pixel.
struct MeshShape {
    PoolRange vertices;
    PoolRange indices;
    std::uint64_t texture = 0;
};
struct TextShape {
    Vec2 pos;  // top left of the run
    PoolRange text;
    float font_size = 0.0F;
    FontFamily family = FontFamily::Proportional;
    std::uint16_t font_index = 0;  // the registered font that draws it
    Color32 color;
    float width = 0.0F;
};
struct ShadowShape {
    Rect rect;
    CornerRadius corner_radius;
    Shadow shadow;
};
// A reserved slot that a later call fills, so that shapes decided after their
// content still paint beneath it.
struct PlaceholderShape {};

using Shape = std::variant<RectShape, CircleShape, LineShape, PathShape, MeshShape, TextShape,
                           ShadowShape, PlaceholderShape>;

enum class Order : std::uint8_t { Background, Middle, Foreground, Tooltip, Debug };

struct LayerId {
    Order order = Order::Middle;
    Id id;
    constexpr bool operator==(const LayerId&) const = default;
    [[nodiscard]] static LayerId background();
};

struct ClippedShape {
    Rect clip;
    Shape shape;
};

struct LayerShapes {
    LayerId layer;
    std::uint64_t first_use = 0;  // creation order within the pass
    std::vector<ClippedShape> shapes;
};

// What the painters of one pass put down, readable by tests and by the
// tessellator. Pools keep their capacity from frame to frame.
class ShapeLog {
  public:
    [[nodiscard]] std::span<const LayerShapes> layers() const {
        return {layers_.data(), used_layers_};
    }
    // Layers in paint order: by order, then by first use.
    [[nodiscard]] const std::vector<std::uint32_t>& paint_order() const { return paint_order_; }
    [[nodiscard]] std::string_view text(PoolRange r) const {
        return {text_.data() + r.offset, r.count};
    }
    [[nodiscard]] std::span<const Vec2> points(PoolRange r) const {
        return {points_.data() + r.offset, r.count};
    }
    [[nodiscard]] std::span<const Vertex> vertices(PoolRange r) const {
        return {vertices_.data() + r.offset, r.count};
    }
    [[nodiscard]] std::span<const std::uint32_t> indices(PoolRange r) const {
        return {indices_.data() + r.offset, r.count};
    }
    // Every shape in paint order, one line each, e.g.
    // "rect (10,10)-(50,30) r=[4,4,0,0] fill=#112233ff stroke=1.5 #445566ff inside".
    [[nodiscard]] std::vector<std::string> describe() const;
    [[nodiscard]] std::string describe(const Shape& shape) const;
    [[nodiscard]] std::size_t shape_count() const;

    // Writers used by the painters.
    void clear();
    LayerShapes& layer(LayerId id);
    // Paints the layer after every other layer of its order, in raising order.
    void raise(LayerId id);
    [[nodiscard]] LayerShapes& layer_at_index(std::size_t index) { return layers_[index]; }
    PoolRange add_text(std::string_view text);
    PoolRange add_points(std::span<const Vec2> points);
    PoolRange add_vertices(std::span<const Vertex> vertices);
    PoolRange add_indices(std::span<const std::uint32_t> indices);
    void set_vertex_color(std::uint32_t index, Color32 color) { vertices_[index].color = color; }
    void finish_pass();

  private:
    std::vector<LayerShapes> layers_;
    std::size_t used_layers_ = 0;
    std::uint64_t next_use_ = 0;
    std::uint64_t next_raise_ = 0;
    std::vector<std::uint32_t> paint_order_;
    std::string text_;
    std::vector<Vec2> points_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace ondrel::gui
