#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/text.hpp"

namespace ondrel::gui {

class Context;

enum class Align : std::uint8_t { Min, Center, Max };

struct Align2 {
    Align x = Align::Min;
    Align y = Align::Min;
    [[nodiscard]] static constexpr Align2 left_top() { return {Align::Min, Align::Min}; }
    [[nodiscard]] static constexpr Align2 left_center() { return {Align::Min, Align::Center}; }
    [[nodiscard]] static constexpr Align2 center_center() { return {Align::Center, Align::Center}; }
    [[nodiscard]] static constexpr Align2 right_center() { return {Align::Max, Align::Center}; }
};

// Where a line of `width` across `at` lies on whole pixels: on a pixel's
// centre for an odd width, on the edge between two for an even one.
[[nodiscard]] float snap_line_to_pixels(float at, float width);

struct ShapeSlot {
    std::size_t layer_index = 0;
    std::size_t shape_index = 0;
};

// Puts shapes into one layer of the shape log, clipped, at an opacity.
class Painter {
  public:
    Painter(Context& ctx, LayerId layer, Rect clip);

    [[nodiscard]] Context& ctx() const { return *ctx_; }
    [[nodiscard]] LayerId layer() const { return layer_; }
    [[nodiscard]] Rect clip_rect() const { return clip_; }
    void set_clip_rect(Rect clip) { clip_ = clip; }
    [[nodiscard]] Painter with_clip_rect(Rect clip) const;
    [[nodiscard]] float opacity() const { return opacity_; }
    void set_opacity(float opacity);
    void multiply_opacity(float factor) { set_opacity(opacity_ * factor); }
    [[nodiscard]] bool is_visible(Rect r) const {
        return clip_.intersects(r) && r.width() >= 0 && r.height() >= 0;
    }

    void rect(Rect rect, CornerRadius radius, Color32 fill, Stroke stroke, StrokeKind kind);
    void rect_filled(Rect rect, CornerRadius radius, Color32 fill);
    void rect_stroke(Rect rect, CornerRadius radius, Stroke stroke, StrokeKind kind);
    void circle(Vec2 center, float radius, Color32 fill, Stroke stroke);
    void line_segment(Vec2 a, Vec2 b, Stroke stroke);
    // Separators and rules: a line along one axis, moved across it so that a
    // stroke of whole pixels covers whole pixel rows (or columns) instead of
    // two of them at half strength.
    void hline(float x_min, float x_max, float y, Stroke stroke);
    void vline(float x, float y_min, float y_max, Stroke stroke);
    void path(std::span<const Vec2> points, bool closed, Color32 fill, Stroke stroke);
    void mesh(std::span<const Vertex> vertices, std::span<const std::uint32_t> indices,
              std::uint64_t texture = 0);
    void shadow(Rect rect, CornerRadius radius, Shadow shadow);
    void galley(Vec2 pos, const Galley& galley, Color32 color);
    // Lays out one line and places it by `anchor` at `pos`; returns its rect.
    Rect text(Vec2 pos, Align2 anchor, std::string_view text, const FontId& font, Color32 color);
    void add(Shape shape);

    // Reserves a slot now; `set` fills it later, beneath what came after.
    [[nodiscard]] ShapeSlot add_placeholder();
    void set(ShapeSlot slot, std::span<const Shape> shapes);

  private:
    [[nodiscard]] Color32 fade(Color32 c) const;
    Context* ctx_;
    LayerId layer_;
    Rect clip_;
    float opacity_ = 1.0F;
};

}  // namespace ondrel::gui
