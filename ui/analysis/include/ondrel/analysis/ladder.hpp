#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/handshake.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::analysis {

inline constexpr float kLadderHeaderHeight = 24.0F;
inline constexpr float kLadderRowHeight = 33.5F;
inline constexpr float kLadderBottomMargin = 10.0F;
inline constexpr float kLadderMinViewport = 200.0F;

// The scroll area's viewport height and the height of what it scrolls.
struct LadderSize {
    float viewport = kLadderMinViewport;
    float content = kLadderMinViewport - 4.0F;
    bool operator==(const LadderSize&) const = default;
};
// For `steps` rows in `height` offered; the viewport is at least 200 high.
[[nodiscard]] LadderSize ladder_size(std::size_t steps, float height);

// Where the lifelines of a ladder block stand, and how many characters of a
// label fit between them.
struct LadderGeometry {
    gui::Rect block;
    float client_x = 0.0F;
    float camera_x = 0.0F;
    std::size_t label_budget = 18;
};
[[nodiscard]] LadderGeometry ladder_geometry(gui::Rect block);
// Row i's rectangle, the click and hover zone.
[[nodiscard]] gui::Rect ladder_row_rect(const LadderGeometry& g, std::size_t i);

// A request: the direction begins with "client" (case-sensitive).
[[nodiscard]] bool is_request_direction(std::string_view direction);
// "{} · {}" of the stage and the summary, cut to `budget` characters (Unicode
// scalar values) with "…" as the last one.
[[nodiscard]] std::string ladder_label(const model::HandshakeStep& step, std::size_t budget);
// "+{}ms" of the offset, at the tenth of a millisecond below a second.
[[nodiscard]] std::string ladder_offset_text(const model::HandshakeStep& step);
// "{} ms" of the round trip, else the status code, else "—".
[[nodiscard]] std::string ladder_right_text(const model::HandshakeStep& step);

// The ladder in a scroll area of `height` (at least 200); returns the message
// id of the row clicked in this frame. Rows without a message id only hover.
[[nodiscard]] std::optional<std::string> show_handshake_ladder(
    gui::Ui& ui, const ecomp::CatalogRef& texts, std::span<const model::HandshakeStep> steps,
    const std::optional<std::string>& selected, float height);
// The ladder block inside the scroll area; a click sets `clicked`.
void paint_ladder_rows(gui::Ui& ui, const ecomp::CatalogRef& texts, const LadderSize& size,
                       std::span<const model::HandshakeStep> steps,
                       const std::optional<std::string>& selected,
                       std::optional<std::string>& clicked);
// The ladder card's body: header with the step count, then the ladder 312
// high. Returns the clicked row's message id, for the caller to select and
// open in the wire view.
[[nodiscard]] std::optional<std::string> show_ladder_card(
    gui::Ui& ui, const ecomp::CatalogRef& texts, const model::StreamSession& session,
    const std::optional<std::string>& selected);

}  // namespace ondrel::analysis
