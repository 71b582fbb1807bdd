#pragma once

#include <cstdint>
#include <string_view>

#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

enum class IconButtonSize : std::uint8_t {
    Auto = 0,
    Small = 1,
    Medium = 2,
    Toolbar = 3,
    Large = 4
};

struct IconButtonMetrics {
    float width = 0.0F;
    float height = 0.0F;
    float icon_size = 0.0F;
    std::uint8_t corner_radius = 0;
    bool operator==(const IconButtonMetrics&) const = default;
};
[[nodiscard]] IconButtonMetrics icon_button_metrics(IconButtonSize size, bool comfortable);

struct IconButtonOptions {
    std::string_view tooltip;  // also the accessible name
    IconId icon = ICON_NONE;
    Tone dot = Tone::None;
    ButtonVariant variant = ButtonVariant::Ghost;
    IconButtonSize size = IconButtonSize::Auto;
    bool selected = false;
};

// One icon, no label, an optional status dot at the top right; always
// clickable and focusable, never shadowed.
gui::Response show_icon_button(gui::Ui& ui, const IconButtonOptions& options);
gui::Response show_icon_button_inner(gui::Ui& ui, const IconButtonOptions& options);

}  // namespace ondrel::ecomp
