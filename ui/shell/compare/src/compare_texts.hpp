#pragma once

// The dialog's texts that depend only on the comparison, a session and the
// catalog: what the table shows of a row, the summary sentence and badges,
// the session cards' words and the Markdown diff for the clipboard.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/diagnosis/baseline_comparison.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/icon.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/model/severity.hpp"

namespace ondrel::compare {

// The comparison as Markdown: title and column labels in the catalog's
// language, everything else fixed English; values go in as they are.
[[nodiscard]] std::string format_compare_markdown(const ecomp::CatalogRef& catalog,
                                                  const diagnosis::BaselineComparison& comparison);

// The table's label for an English metric or category name, matched byte for
// byte; a name outside the known ones comes back unchanged.
[[nodiscard]] std::string_view localize_compare_metric(const ecomp::CatalogRef& catalog,
                                                       std::string_view label);
[[nodiscard]] std::string_view localize_compare_category(const ecomp::CatalogRef& catalog,
                                                         std::string_view label);

// "{video} · {transport or —} · {kbps} kbps", the session card's third line.
[[nodiscard]] std::string format_compare_video_line(const model::StreamSession& session);

// "SAME", "IMPROVED", "REGRESSED" or "CHANGED", as the Markdown writes it.
[[nodiscard]] std::string_view compare_status_word(diagnosis::DeltaStatus status);

// The table's Delta badge: catalog key and tone.
struct StatusBadge {
    std::string_view key;
    ecomp::Tone tone = ecomp::Tone::Neutral;
    bool operator==(const StatusBadge&) const = default;
};
[[nodiscard]] StatusBadge compare_status_badge(diagnosis::DeltaStatus status);

// A session card's verdict tone.
[[nodiscard]] ecomp::Tone severity_tone(model::Severity severity);

// Where the summary's colour comes from.
enum class SummaryColour : std::uint8_t { Accent, Red, Emerald, Border };

// The summary row chosen by the counts: the first that matches wins.
struct SummaryChoice {
    std::string_view key;
    SummaryColour colour = SummaryColour::Border;
    bool tinted = false;  // else the fill is the theme's surface
    ecomp::IconId icon = ecomp::ICON_NONE;
    bool operator==(const SummaryChoice&) const = default;
};
[[nodiscard]] SummaryChoice compare_summary_choice(std::uint64_t improved, std::uint64_t regressed,
                                                   std::uint64_t changed);
// The sentence of that row with its counts filled in.
[[nodiscard]] std::string compare_summary_sentence(const ecomp::CatalogRef& catalog,
                                                   const diagnosis::BaselineComparison& comparison);

// The summary's count badges in the order they are placed from the right
// edge: changed, regressed, improved; each only above 0.
struct CountBadge {
    std::string text;
    ecomp::Tone tone = ecomp::Tone::Neutral;
    bool operator==(const CountBadge&) const = default;
};
[[nodiscard]] std::vector<CountBadge> compare_count_badges(
    const ecomp::CatalogRef& catalog, const diagnosis::BaselineComparison& comparison);

}  // namespace ondrel::compare
