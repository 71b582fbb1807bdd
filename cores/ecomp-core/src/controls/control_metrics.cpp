/*
 * Maps a control size to fixed metrics; the comfortable flag matters only for Auto.
 */
#include "ondrel/ecomp/controls.hpp"

namespace ondrel::ecomp {

ControlMetrics control_metrics(ControlSize size, bool comfortable) {
    constexpr ControlMetrics small{24.0F, 12.0F, 14.0F, 9.0F, 5};
    constexpr ControlMetrics medium{28.0F, 13.0F, 16.0F, 12.0F, 5};
    constexpr ControlMetrics large{34.0F, 13.5F, 17.0F, 15.0F, 6};
    switch (size) {
        case ControlSize::Small:
            return small;
        case ControlSize::Medium:
            return medium;
        case ControlSize::Large:
            return large;
        case ControlSize::Auto:
            break;
    }
    // Auto becomes medium when comfortable, otherwise a copy of small whose icon size alone is
    // changed, to 14.5.
    if (comfortable) return medium;
    ControlMetrics compact = small;
    compact.icon_size = 14.5F;
    return compact;
}

}  // namespace ondrel::ecomp
