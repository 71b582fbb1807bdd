#pragma once

// The texts of the status bar and the window title, and the language a stored
// code stands for. Visible words come from the product catalog in the active
// language; separators and number formats are fixed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/application/job_progress.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/model/source.hpp"

namespace ondrel::application {

// The left text when no notice is shown: the job's message and percentage
// while one runs, else the source's title with a live badge or the transport.
[[nodiscard]] std::string status_line_text(const gui::Context& ctx,
                                           const model::StreamSession& session,
                                           const std::optional<JobProgress>& progress,
                                           std::uint64_t live_count);

// The name of what is loaded; the idle session has the wall's title.
[[nodiscard]] std::string current_source_title(const gui::Context& ctx,
                                               const model::ProbeSource& source);

// The right text: the session's packets, bitrate and jitter, or the number of
// live cameras while no packets are loaded.
[[nodiscard]] std::string live_summary_text(const gui::Context& ctx,
                                            const model::StreamSession& session,
                                            std::uint64_t live_count);

// A job's fraction as a readable percentage (0.15 gives "15", 0.625 gives
// "62.5"). Clamped to 0..100; a fraction that is not a number or infinite
// gives "0".
[[nodiscard]] std::string percent_text(float fraction);

// The interface language of a stored code, trimmed and compared without ASCII
// case; anything unknown is English. Never LanguageId::None.
[[nodiscard]] ecomp::LanguageId parse_language_code(std::string_view code);

}  // namespace ondrel::application
