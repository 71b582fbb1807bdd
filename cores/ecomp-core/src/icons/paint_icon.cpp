#include <cmath>

#include "icons/icon_painters.hpp"

namespace ondrel::ecomp {

namespace {

// Where the square starts on one axis: centred in [lo, hi], or against the
// finite edge when the other is NaN (a NaN centre would put NaN vertices into
// the draw list).
float square_start(float lo, float hi, float side) {
    const float centred = (lo + hi) / 2.0F - side / 2.0F;
    if (std::isfinite(centred)) return centred;
    if (std::isfinite(lo)) return lo;
    return hi - side;
}

}  // namespace

bool paint_icon(IconId icon, gui::Painter& painter, gui::Rect rect, gui::Color32 colour) {
    // fmin takes the other side when one is NaN.
    const float side = std::fmin(rect.width(), rect.height());
    if (!std::isfinite(side) || side <= 0.0F) return true;
    const Vec2 origin{square_start(rect.min.x, rect.max.x, side),
                      square_start(rect.min.y, rect.max.y, side)};
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return true;
    const float unit = side / 20.0F;
    IconCanvas canvas{painter, origin, gui::Stroke{unit * 1.42F, colour}, unit, colour};
    using PartPainter = bool (*)(IconId, IconCanvas&);
    static constexpr PartPainter parts[] = {
        paint_icons_0_29,    paint_icons_30_49,   paint_icons_50_73,   paint_icons_74_99,
        paint_icons_100_130, paint_icons_131_152, paint_icons_153_176, paint_icons_177_194,
        paint_icons_195_212, paint_icons_213_229};
    for (const auto part : parts) {
        if (part(icon, canvas)) return true;
    }
    return false;
}

}  // namespace ondrel::ecomp
