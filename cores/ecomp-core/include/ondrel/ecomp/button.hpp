#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/input.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// Colour role of the kit's text and icon buttons.
enum class ButtonVariant : std::uint8_t {
    Primary = 0,
    Secondary = 1,
    Ghost = 2,
    DangerSubtle = 3,
    Danger = 4,
};

// What the button reacts to, as flags: click 1, drag 2, focusable 4.
inline constexpr std::uint8_t kSenseClick = 1;
inline constexpr std::uint8_t kSenseDrag = 2;
inline constexpr std::uint8_t kSenseFocusable = 4;

struct ButtonOptions {
    std::string_view label;
    float min_width = 0.0F;
    std::optional<gui::KeyboardShortcut> shortcut;
    std::uint8_t sense = kSenseClick | kSenseFocusable;
    IconId leading_icon = ICON_NONE;
    IconId trailing_icon = ICON_NONE;
    Tone dot = Tone::None;
    ButtonVariant variant = ButtonVariant::Secondary;
    ControlSize size = ControlSize::Auto;
    bool selected = false;  // honoured by Secondary and Ghost; always reported
    bool fill_width = false;
};

struct ButtonColors {
    gui::Color32 fill;
    gui::Color32 hover_fill;
    gui::Color32 text;
    bool operator==(const ButtonColors&) const = default;
};

[[nodiscard]] ButtonColors button_colors(const ThemeTokens& tokens, ButtonVariant variant,
                                         bool selected);
// The label colour; Primary and Danger turn muted in a disabled region.
[[nodiscard]] gui::Color32 label_color(const ThemeTokens& tokens, ButtonVariant variant,
                                       bool selected, bool enabled);

// The shortcut as shown next to a label: "Ctrl+Shift+C", arrows as arrows.
[[nodiscard]] std::string format_shortcut_text(const gui::KeyboardShortcut& shortcut);

// A widget activated this pass while focused takes the pass's remaining Space
// and Enter presses, so no later widget acts on the same key.
void consume_activation_on_click(gui::Ui& ui, const gui::Response& response);

// What a button tells assistive technology; `selected` is absent unless set.
struct ButtonAccessInfo {
    gui::WidgetInfo info;
    std::optional<bool> selected;
};
[[nodiscard]] ButtonAccessInfo button_widget_info(const ButtonOptions& options, bool enabled);

// The width show_button gives the button where it does not fill its row.
[[nodiscard]] float button_width(const gui::Ui& ui, const ButtonOptions& options);

gui::Response show_button(gui::Ui& ui, const ButtonOptions& options);
gui::Response show_button_inner(gui::Ui& ui, const ButtonOptions& options);

}  // namespace ondrel::ecomp
