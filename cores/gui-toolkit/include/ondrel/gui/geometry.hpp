/*
 * Provides the point and rectangle arithmetic for layout, clipping and hit tests, as plain values
 * whose operations return new results, except for the in-place `+=`. A rectangle is two corners
 * and nothing forces min below max, so an inverted one is a legal value that means empty. Results
 * pass from one operation to the next unchecked; test them with `is_positive` before relying on a
 * real area.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondrel::gui {

// Logical points; y grows downwards.
struct Vec2 {
    float x = 0.0F;
    float y = 0.0F;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float f) const { return {x * f, y * f}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    [[nodiscard]] float length() const { return std::hypot(x, y); }
};

struct Rect {
    Vec2 min;
    Vec2 max;

    [[nodiscard]] static constexpr Rect from_min_size(Vec2 min, Vec2 size) {
        return {min, min + size};
    }
    [[nodiscard]] static constexpr Rect from_center_size(Vec2 center, Vec2 size) {
        return {center - size * 0.5F, center + size * 0.5F};
    }
    // Everything: the clip rectangle of a region that clips nothing.
    [[nodiscard]] static constexpr Rect everything() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {{-inf, -inf}, {inf, inf}};
    }
    // The start value for growing a bounding box: `union_with` any rectangle returns that
    // rectangle, since min and max discard the infinities. Its width is minus infinity and its
    // center is NaN.
    [[nodiscard]] static constexpr Rect nothing() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {{inf, inf}, {-inf, -inf}};
    }

    [[nodiscard]] constexpr float width() const { return max.x - min.x; }
    [[nodiscard]] constexpr float height() const { return max.y - min.y; }
    [[nodiscard]] constexpr Vec2 size() const { return {width(), height()}; }
    [[nodiscard]] constexpr Vec2 center() const { return (min + max) * 0.5F; }
    [[nodiscard]] constexpr bool is_positive() const { return min.x < max.x && min.y < max.y; }
    // Edges included, like a pointer resting on a border.
    [[nodiscard]] constexpr bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    // Touching edges count, so x ranges 0..10 and 10..20 intersect although their `intersect` has
    // zero width and is not positive.
    [[nodiscard]] constexpr bool intersects(const Rect& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
    // Disjoint inputs are not clamped: x ranges 0..10 and 20..30 give min 20, max 10, a width of
    // -10.
    [[nodiscard]] constexpr Rect intersect(const Rect& o) const {
        return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
                {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    }
    [[nodiscard]] constexpr Rect union_with(const Rect& o) const {
        return {{std::min(min.x, o.min.x), std::min(min.y, o.min.y)},
                {std::max(max.x, o.max.x), std::max(max.y, o.max.y)}};
    }
    [[nodiscard]] constexpr Rect expand(float by) const {
        return {{min.x - by, min.y - by}, {max.x + by, max.y + by}};
    }
    // Shrinking by more than half a side inverts it: 0..10 shrunk by 6 becomes 6..4.
    [[nodiscard]] constexpr Rect shrink(float by) const { return expand(-by); }
    [[nodiscard]] constexpr Rect translate(Vec2 d) const { return {min + d, max + d}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace ondrel::gui
