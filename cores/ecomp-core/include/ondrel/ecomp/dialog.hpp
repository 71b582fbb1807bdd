#pragma once

#include <optional>
#include <string_view>

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

struct DialogOptions {
    std::optional<float> max_height;  // none: only the safe area limits it
    gui::Id id_salt;                  // everything the dialog remembers is keyed from it
    std::string_view title;
    std::string_view close_label;  // tooltip and accessible name of the close button
    std::optional<std::string_view> subtitle;
    float width = 480.0F;
    IconId icon = ICON_NONE;  // drawn only with a tone
    Tone tone = Tone::None;   // colour of the header badge; None: no badge
    bool show_close_button = true;
    bool dismiss_on_scrim_click = true;
    bool close_on_escape = true;
    // Never show an unmeasured dialog: the pass that measures it is discarded.
    bool measure_before_show = true;
};

struct DialogResponse {
    gui::Rect rect;  // the dialog frame this frame
    bool dismissed = false;
};

// The reason given when a dialog's measuring pass is thrown away.
inline constexpr std::string_view kDialogMeasureReason =
    "measure startup dialog before presenting the workspace";
// The reason given when the dialog asks for a relayout: it measured another
// size (of its body, of its footer, of the whole) than it was laid out with.
inline constexpr std::string_view kDialogResizedReason = "dialog measured another size";

// A modal dialog centred over the window above a scrim, while the caller
// keeps calling it; the caller closes it on `dismissed` (Escape, the close
// button, a click on the scrim). Without a footer there is no footer band.
DialogResponse show_dialog(gui::Context& ctx, const DialogOptions& options,
                           gui::FunctionRef<void(gui::Ui&)> body,
                           std::optional<gui::FunctionRef<void(gui::Ui&)>> footer = std::nullopt);

// Sizes the dialog takes in a safe area.
struct DialogSizing {
    float width = 0.0F;          // W
    float height_cap = 0.0F;     // H
    float inner_width = 0.0F;    // IW: inside the body and footer margins
    float footer_height = 0.0F;  // F, separator included; 0 without a footer
    bool operator==(const DialogSizing&) const = default;
};
[[nodiscard]] DialogSizing dialog_sizing(gui::Rect safe_area, float width,
                                         std::optional<float> max_height,
                                         std::optional<float> footer_height);
// The window's content rectangle less a small inset, at least 32 x 32.
[[nodiscard]] gui::Rect dialog_safe_area(const gui::Context& ctx);
// Black at `alpha` over the content rectangle, rounded like the window.
void paint_scrim(gui::Context& ctx, gui::Ui& ui, std::uint8_t alpha);
[[nodiscard]] gui::Shadow modal_shadow(bool dark);
// Whether a click on the scrim outside `dialog` dismisses the dialog this
// frame: a press and a release both outside, or a click of the backdrop.
[[nodiscard]] bool dismiss_on_scrim_click(gui::Context& ctx, gui::Id id_salt,
                                          const gui::Response& backdrop, gui::Rect dialog,
                                          gui::LayerId dialog_layer);
// The header band; true when its close button was clicked.
bool show_dialog_header(gui::Ui& ui, const DialogOptions& options, const ThemeTokens& tokens,
                        float width);
// Separator, footer band and the remembered footer height.
void show_dialog_footer(gui::Ui& ui, const DialogOptions& options, const ThemeTokens& tokens,
                        const DialogSizing& sizing, gui::FunctionRef<void(gui::Ui&)> footer);

}  // namespace ondrel::ecomp
