#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/text.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

struct TabItem {
    std::optional<std::string_view> badge;
    std::string_view label;
    IconId icon = ICON_NONE;
    bool enabled = true;
};

enum class TabsStyle : std::uint8_t { Underline = 0, Segmented = 1 };

struct TabsOptions {
    std::span<const TabItem> items;
    std::string_view id;
    std::size_t selected = 0;  // in/out: written back by show_tabs
    ControlSize size = ControlSize::Auto;
    TabsStyle style = TabsStyle::Segmented;
    bool fill = false;  // stretch over the available width, equal tabs
};

struct TabLabelLayout {
    gui::Galley label;
    float natural_width = 0.0F;
    std::optional<gui::Galley> badge;
};

// Tab height and label font size of a look and size class.
struct TabMetrics {
    float height = 0.0F;
    float font_size = 0.0F;
    float icon_size = 0.0F;
    bool operator==(const TabMetrics&) const = default;
};
[[nodiscard]] TabMetrics tab_metrics(TabsStyle style, ControlSize size, bool comfortable);

[[nodiscard]] TabLabelLayout collect_tab_labels(gui::Ui& ui, const TabItem& item, float font_size,
                                                float icon_size);
[[nodiscard]] std::vector<TabLabelLayout> layout_tab_labels(gui::Ui& ui,
                                                            std::span<const TabItem> items,
                                                            float font_size, float icon_size);

// Paints laid-out text with its top-left at (x, y) in `colour`, at the
// painter's opacity.
void paint_tab_text(gui::Painter& painter, const gui::Galley& text, gui::Color32 colour, float x,
                    float y);

// The interaction of a tab that cannot be used: no hover, no click.
[[nodiscard]] gui::Response show_disabled_tab(gui::Ui& child, gui::Rect rect, gui::Id id);

// A strip of tabs; `options.selected` follows clicks and arrow keys, and the
// result is marked changed when it moved.
gui::Response show_tabs(gui::Ui& ui, TabsOptions& options);

}  // namespace ondrel::ecomp
