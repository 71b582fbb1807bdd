#include <cmath>

#include "icons/icon_painters.hpp"

namespace ondrel::ecomp {

bool paint_icon(IconId icon, gui::Painter& painter, gui::Rect rect, gui::Color32 colour) {
    // fmin takes the other side when one is NaN.
    const float side = std::fmin(rect.width(), rect.height());
    if (!std::isfinite(side) || side <= 0.0F) return true;
    const float unit = side / 20.0F;
    IconCanvas canvas{painter, rect.center() - Vec2{side / 2.0F, side / 2.0F},
                      gui::Stroke{unit * 1.42F, colour}, unit, colour};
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
