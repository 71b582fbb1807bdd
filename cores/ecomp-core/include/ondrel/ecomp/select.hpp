#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// One call's options of the kit select.
struct SelectOptions {
    std::optional<float> width;        // absent: 180
    std::optional<float> popup_width;  // absent: max(button width, 220)
    gui::Id id;
    std::optional<std::string_view> placeholder;  // absent: the kit's "Select…"
    std::string* search = nullptr;                // the popup's filter; null: no search box
    std::string_view search_placeholder;
    std::optional<std::string_view> empty_text;   // absent: the kit's "No matching options"
    std::optional<std::string_view> clear_label;  // absent: the kit's "Clear search"
    ControlSize size = ControlSize::Auto;
    IconId icon = ICON_NONE;
};

struct SelectOption {
    std::optional<std::string_view> detail;  // second line, also searched
    std::string_view label;
    IconId icon = ICON_NONE;
    bool enabled = true;
};

// The select button and, while open, its popup list. `selection` is the
// caller's index into `options` (one past the end counts as none); the
// response is marked changed when the selection changed in this frame.
gui::Response select(gui::Ui& ui, const SelectOptions& options, std::span<const SelectOption> items,
                     std::optional<std::size_t>& selection);

// The button's width and the popup's, as the select lays them out.
[[nodiscard]] float select_button_width(std::optional<float> width, float available);
[[nodiscard]] float select_popup_width(std::optional<float> width, std::optional<float> popup_width,
                                       float available, float screen_width);

}  // namespace ondrel::ecomp
