#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

struct ProgressOptions {
    std::optional<std::string_view> caption;
    std::optional<std::string_view> value_text;  // replaces the percentage
    std::uint64_t id_salt = 0;
    float fraction = 0.0F;
    // Track height; not a number until set through with_height.
    float height = std::numeric_limits<float>::quiet_NaN();
    Tone tone = Tone::Accent;
    bool busy = false;
    bool show_value = false;

    // The options with the track height set to h within 3..14; a non-finite h
    // leaves it as it was.
    [[nodiscard]] ProgressOptions with_height(float h) const;
};

// "43%", or "43 %" with a no-break space where the language writes it so.
[[nodiscard]] std::string progress_percent_text(float fraction, LanguageId language);

// What the bar's body paints with, resolved by show_progress.
struct ProgressPaint {
    gui::Color32 tone;
    gui::Color32 surface;
    gui::Color32 text;
    gui::Color32 text_muted;
    gui::Color32 border;
    bool reduced_motion = false;
    bool dark = true;
    gui::Id bar_id;
    float animated_fraction = 0.0F;
};

// A horizontal bar with an optional caption and value row; determinate with an
// animated fill, or busy with a sweeping segment.
gui::Response show_progress(gui::Ui& ui, const ProgressOptions& options);
void paint_progress_body(gui::Ui& ui, const ProgressOptions& options, const ProgressPaint& paint);

}  // namespace ondrel::ecomp
