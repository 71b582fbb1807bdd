#pragma once

#include <optional>
#include <string_view>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

struct SectionOptions {
    std::optional<std::string_view> eyebrow;  // shown upper-cased
    std::optional<std::string_view> description;
    std::string_view title;
    IconId icon = ICON_NONE;  // never drawn in the large form
    bool divider = false;
    bool large = false;
};

// A heading block across the whole available width.
gui::Response show_section(gui::Ui& ui, const SectionOptions& options);
// The same with `trailing` drawn right-aligned at the end of the title row.
gui::Response show_section(gui::Ui& ui, const SectionOptions& options,
                           gui::FunctionRef<void(gui::Ui&)> trailing);

// A strip of the available width, 1 point high, with a 1-point line across
// its middle.
void paint_divider_strip(gui::Ui& ui, gui::Color32 colour);

}  // namespace ondrel::ecomp
