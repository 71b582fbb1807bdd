#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

struct StatusBarOptions {
    std::optional<std::string_view> detail;      // second line of the tooltip
    std::optional<std::string_view> right_text;  // replaces the joined segments
    std::string_view text;
    std::span<const std::string_view> segments;  // joined with " · "
    gui::Id id;                                  // the panel; with "performance" the right area
    Tone tone = Tone::Neutral;
    bool rounded_bottom = false;  // borderless window
};

// The bar's height in points.
inline constexpr float kStatusBarHeight = 29.0F;

// The 29-point bar along the bottom of the Ui, with its top border line.
gui::Response show_status_bar_panel(gui::Ui& ui, const StatusBarOptions& options);
// The bar's content: the status line on the left, the facts on the right.
gui::Response show_status_bar_content(gui::Ui& ui, const StatusBarOptions& options,
                                      const ThemeTokens& tokens);

// One line of muted monospace text cut with "…" to the child's width.
struct StatusSegment {
    std::string_view text;
    float max_width = 0.0F;
    gui::Color32 colour;
};
void show_status_segment(gui::Ui& ui, gui::UiBuilder builder, const StatusSegment& segment);

// Dismisses an information or success notice five seconds after it first
// showed. Kept by the caller for the life of the window.
struct StatusTimeout {
    std::optional<std::pair<std::string, std::string>> last;  // title, detail
    double deadline = 0.0;                                    // on the toolkit's input clock

    // True once the notice has been shown for five seconds; until then a
    // repaint is asked for when the time will be up. No notice forgets it.
    [[nodiscard]] bool poll(gui::Context& ctx,
                            std::optional<std::pair<std::string_view, std::string_view>> notice);

    friend bool operator==(const StatusTimeout&, const StatusTimeout&) = default;
};

}  // namespace ondrel::ecomp
