#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/video.hpp"

namespace ondrel::analysis {

// The list positions a chart shows: [start, end), never empty for n >= 1.
struct GopWindow {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const GopWindow&) const = default;
};

// A start past the list is pulled back to the last frame, a length of 0 is 1,
// and a window running past the end is cut there. `n` must be at least 1.
[[nodiscard]] GopWindow gop_window(std::size_t n, std::uint64_t window_start,
                                   std::uint64_t window_len);

// Where everything of one chart block goes.
struct GopLayout {
    gui::Rect block;
    gui::Rect plot;
    GopWindow window;
    std::uint64_t max_bytes = 1;  // the largest shown frame, at least 1
    double top_bytes = 1024.0;    // the axis top: a round number of KB at or above it
    float slot_width = 0.0F;
    float bar_width = 0.0F;
};

// One bar: its slot (the stripe and the hit zone's columns) and the bar itself.
struct GopBar {
    gui::Rect slot;
    gui::Rect bar;
};

// `frames` must not be empty.
[[nodiscard]] GopLayout gop_layout(gui::Rect block, std::span<const model::AccessUnitFrame> frames,
                                   std::uint64_t window_start, std::uint64_t window_len);
// Bar k of the window (k = 0 for the frame at list position window.start).
[[nodiscard]] GopBar gop_bar(const GopLayout& layout, std::size_t k, std::uint64_t total_bytes);
// The list position whose hit zone holds `p`: its slot's columns, from the
// plot's top to 14 points below it; on a shared edge the right-hand bar.
[[nodiscard]] std::optional<std::size_t> gop_hit(const GopLayout& layout, gui::Vec2 p);

// "IDR", "PS", "P", "B" or "AU".
[[nodiscard]] std::string_view frame_kind_label(model::FrameKind kind);
// Loss first, then the cascade at alpha 165, then the kind's colour.
[[nodiscard]] gui::Color32 gop_bar_colour(const model::AccessUnitFrame& frame,
                                          const AnalysisPalette& palette,
                                          const ecomp::ThemeTokens& tokens);
// "{}KB" of the axis top: the round value (1, 2, 2.5 or 5 times a power of
// ten) at or above the largest frame over 1024.
[[nodiscard]] std::string gop_axis_label(std::uint64_t max_bytes);
// The caption line while the pointer is over a bar.
[[nodiscard]] std::string gop_hover_text(const model::AccessUnitFrame& frame,
                                         const ecomp::CatalogRef& texts);

// Draws one chart block of the given height across the available width (at
// least 260) and returns the `index` of the frame clicked in this frame.
// `selected` outlines every shown frame with that `index`.
[[nodiscard]] std::optional<std::uint64_t> paint_gop_chart(
    gui::Ui& ui, const ecomp::CatalogRef& texts, std::span<const model::AccessUnitFrame> frames,
    std::optional<std::uint64_t> selected, std::uint64_t window_start, std::uint64_t window_len,
    float height);

}  // namespace ondrel::analysis
