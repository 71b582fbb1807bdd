#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ondrel/model/session.hpp>

namespace ondrel::diagnosis {

enum class DeltaStatus { Same, Improved, Regressed, Changed };

// "Same", "Improved", "Regressed" or "Changed".
std::string_view display_text(DeltaStatus status);

struct ComparisonRow {
    std::string category;
    std::string metric;
    std::string baseline;  // value text of session A
    std::string active;    // value text of session B
    DeltaStatus status = DeltaStatus::Same;

    friend bool operator==(const ComparisonRow&, const ComparisonRow&) = default;
};

struct BaselineComparison {
    std::string baseline_title;
    std::string active_title;
    std::string summary;
    std::vector<ComparisonRow> rows;  // always the ten rows, in fixed order
    std::uint64_t improved = 0;
    std::uint64_t regressed = 0;
    std::uint64_t changed = 0;

    friend bool operator==(const BaselineComparison&, const BaselineComparison&) = default;
};

// Compares the active session B against baseline A; lower is better for
// every measured quantity.
BaselineComparison compare_with_baseline(const model::StreamSession& baseline,
                                         const model::StreamSession& active);

// GOP text of a row: "25 f (1.00 s)", "25 f", "1.00 s" or an em dash.
std::string format_gop_interval(std::optional<std::uint64_t> frames, std::optional<double> ms);

// The text itself, or an em dash when it is empty or white space only.
std::string text_or_dash(std::string_view text);

}  // namespace ondrel::diagnosis
