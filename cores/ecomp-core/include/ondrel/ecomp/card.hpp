#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// Inner-margin class of a card; values past Spacious behave as Spacious.
enum class CardSize : std::uint8_t { Compact = 0, Regular = 1, Spacious = 2 };

struct CardOptions {
    std::optional<float> width;       // whole card, border included
    std::optional<float> min_height;  // whole card, border included
    std::optional<gui::Color32> outline;
    std::optional<std::uint64_t> id;
    std::optional<std::string_view> title;
    std::optional<std::string_view> subtitle;
    bool elevated = false;
    bool bordered = false;
    bool hoverable = false;
    bool highlighted = false;
    CardSize size = CardSize::Spacious;
    IconId icon = ICON_NONE;
    std::uint8_t corner_radius = 10;

    // Keeps a finite width only, raised to at least 72.
    [[nodiscard]] CardOptions with_width(float w) const;
    // Keeps a positive finite height only.
    [[nodiscard]] CardOptions with_min_height(float h) const;
};

// Inner margins, horizontal and vertical, by size class and density.
[[nodiscard]] gui::Vec2 card_margin(CardSize size, bool comfortable);
// Content width of a card with a fixed outer width, within `available`.
[[nodiscard]] float card_content_width(float width, float margin_x, float available);
// Content minimum height of a card with an outer minimum height.
[[nodiscard]] float card_content_min_height(float min_height, float margin_y);

struct CardColors {
    gui::Color32 fill;
    gui::Color32 border;
    bool operator==(const CardColors&) const = default;
};
// Fill and border at hover amount `t` (0..1).
[[nodiscard]] CardColors card_colors(const ThemeTokens& tokens, bool elevated, bool bordered,
                                     bool highlighted, float t);

// Header actions: drawn right-aligned at the end of the header row.
using CardActions = std::function<void(gui::Ui&)>;

// A framed panel around `body`; a hoverable card clicks, focuses and hovers
// like a button.
gui::Response show_card(gui::Ui& ui, const CardOptions& options, const CardActions& actions,
                        gui::FunctionRef<void(gui::Ui&)> body);
// Icon badge, title and subtitle, and the actions at the right end.
void show_card_header(gui::Ui& ui, const ThemeTokens& tokens, bool dark, IconId icon,
                      std::optional<std::string_view> title,
                      std::optional<std::string_view> subtitle, const CardActions& actions);

}  // namespace ondrel::ecomp
