#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// The validation state of a field; `message` is shown for Warning and Error.
struct FieldValidation {
    enum class Kind : std::uint8_t { None = 0, Success = 1, Warning = 2, Error = 3 };
    Kind kind = Kind::None;
    std::string_view message;
};

// One call's options of the kit's single-line text field.
struct SecretFieldOptions {
    FieldValidation validation;
    std::optional<float> width;  // absent: 260
    std::optional<float> height;
    std::optional<float> font_size;
    std::optional<float> inset;  // absent: 10
    gui::Id id;
    std::string* text = nullptr;  // edited in place; null edits nothing
    std::string_view placeholder;
    std::string_view show_label;
    std::string_view hide_label;
    std::optional<std::string_view> label;
    std::optional<std::string_view> prefix;
    std::optional<std::string_view> suffix;
    bool masked = false;
    bool monospace = false;
    ControlSize size = ControlSize::Auto;
    IconId leading_icon = ICON_NONE;
};

// Draws the field at the cursor: the editor's response (typing, focus, and a
// lost focus with Enter still pressed in the input for a submit).
gui::Response secret_field(gui::Ui& ui, const SecretFieldOptions& options);

struct SecretField {
    static gui::Response show(gui::Ui& ui, const SecretFieldOptions& options);
};

}  // namespace ondrel::ecomp
