#pragma once

#include <cstdint>
#include <span>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/geometry.hpp"

namespace ondrel::ecomp {

// One drawing step of an icon, as the build-time reader wrote it from the
// drawings file. Computed point lists are already expanded into grid points.
enum class IconOpKind : std::uint8_t {
    Segment,      // f: x1 y1 x2 y2 width
    Path,         // f: radius; points: open list
    Outline,      // f: radius; points: closed list
    Triangle,     // f: radius; points: three
    Dot,          // f: x y r
    Ring,         // f: x y r
    Frame,        // f: x0 y0 x1 y1 k; flag 1 = centred stroke
    Block,        // f: x0 y0 x1 y1 k
    Arc,          // f: cx cy r start end; n steps
    EllipticArc,  // f: cx cy rx ry start end; n steps
    Curve,        // points: four control points; n steps
    Ellipse,      // f: cx cy rx ry; n points
    Cloud,        // f: y; flag 1 = open
};

struct IconOp {
    IconOpKind kind = IconOpKind::Segment;
    std::uint8_t flag = 0;
    std::uint16_t n = 0;
    float f[6] = {};
    std::uint16_t first_point = 0;
    std::uint16_t point_count = 0;
};

struct IconOpRange {
    std::uint16_t first = 0;
    std::uint16_t count = 0;
};

// Written at build time from icon_drawings.txt.
extern const IconOp kIconOps[];
extern const gui::Vec2 kIconPoints[];
extern const IconOpRange kIconRanges[ICON_NONE];

[[nodiscard]] std::span<const IconOp> icon_ops(IconId icon);
[[nodiscard]] std::span<const gui::Vec2> icon_op_points(const IconOp& op);

}  // namespace ondrel::ecomp
