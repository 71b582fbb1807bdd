#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/handshake.hpp"

namespace ondrel::wire {

inline constexpr float kMessageRowHeight = 19.5F;
inline constexpr float kMessageRowMinWidth = 140.0F;
inline constexpr float kMessageRowGap = 2.0F;

// The colour role of a transcript row's arrow.
enum class ArrowTone : std::uint8_t { Request, Failure, Success };

// What one transcript row shows of its message.
struct MessageRow {
    bool request = false;
    std::string_view arrow;  // "→" or "←"
    std::string title;
    ArrowTone tone = ArrowTone::Success;
    std::string offset;  // "+{}ms"
    bool operator==(const MessageRow&) const = default;
};

[[nodiscard]] MessageRow message_row(const model::RtspExchangeRecord& message);
// A request's first word; the whole text when it has none.
[[nodiscard]] std::string request_title(std::string_view method_or_status);
// The words joined by single spaces, then " · " and the related method.
[[nodiscard]] std::string response_title(std::string_view method_or_status,
                                         const std::optional<std::string>& related_method);
// The first word that reads as an unsigned 16-bit decimal number decides:
// 400 and above is a failure; below it, or without such a word, a success.
[[nodiscard]] ArrowTone response_tone(std::string_view method_or_status);
// "+{}ms" of the offset rounded to whole milliseconds, halves away from zero.
[[nodiscard]] std::string message_offset_text(double offset_ms);
[[nodiscard]] gui::Color32 arrow_colour(ArrowTone tone, const analysis::AnalysisPalette& palette,
                                        const ecomp::ThemeTokens& tokens);

// The message the raw view shows: the selected one, else the first; none
// without messages.
[[nodiscard]] const model::RtspExchangeRecord* shown_message(
    std::span<const model::RtspExchangeRecord> messages,
    const std::optional<std::string>& selected);

// The list's default width for a split `split_width` wide: 0.37 of it held
// to 180..290; 240 when that is not a number.
[[nodiscard]] float message_list_default_width(float split_width);

// The right card of the top band: header with the re-probe button, the
// User-Agent chips, and the transcript beside the raw message.
void show_rtsp_wire_card(gui::Ui& ui, const application::AppSnapshot& snapshot,
                         application::ViewState& draft, std::vector<application::Action>& actions,
                         float band_height);
// The User-Agent chips; a click changes only the draft's probe form.
void show_user_agent_presets(gui::Ui& ui, application::ViewState& draft);
// Probes the form again; enabled with no probe running and a URL typed.
void show_reprobe_button(gui::Ui& ui, const application::AppSnapshot& snapshot,
                         const application::ViewState& draft,
                         std::vector<application::Action>& actions);
// The transcript, one row per message; a click selects the message.
void show_rtsp_message_list(gui::Ui& ui, std::span<const model::RtspExchangeRecord> messages,
                            application::ViewState& draft, float pane_height);
// The selected message's redacted text, wrapped.
void show_rtsp_raw_message(gui::Ui& ui, std::span<const model::RtspExchangeRecord> messages,
                           const std::optional<std::string>& selected, float pane_height);

}  // namespace ondrel::wire
