/*
 * Turns a comparison or a session into words, tones and catalog keys, with no drawing and no state
 * of its own. Two fixed tables map the English names in comparison rows to catalog keys for the
 * on-screen table, while the Markdown export writes those names untouched. The status functions
 * map one enum value to a word or a badge. compare_summary_choice is the single place that ranks
 * the counts, and the sentence is built on its result.
 */
#include "compare_texts.hpp"

#include <array>
#include <iterator>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "ondrel/i18n/keys.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::compare {

namespace keys = i18n::keys;
using diagnosis::DeltaStatus;

namespace {

using Label = std::pair<std::string_view, std::string_view>;  // English name, key

// The left strings must equal the category names found in the comparison rows; a renamed category
// no longer matches and shows up untranslated.
constexpr std::array<Label, 6> kCategories{{
    {"Verdict", keys::cmp_cat_verdict},
    {"Transport", keys::cmp_cat_transport},
    {"Startup", keys::cmp_cat_startup},
    {"Codec", keys::cmp_cat_codec},
    {"Network", keys::cmp_cat_network},
    {"GOP X-Ray", keys::cmp_cat_gop},
}};

// Works like kCategories, for the metric names.
constexpr std::array<Label, 10> kMetrics{{
    {"Failure Boundary", keys::cmp_m_boundary},
    {"Negotiated Mode", keys::cmp_m_mode},
    {"Time to First RTP", keys::cmp_m_first_rtp},
    {"Time to First IDR", keys::cmp_m_first_idr},
    {"Video Stream Spec", keys::cmp_m_spec},
    {"GOP Interval", keys::cmp_m_gop},
    {"RTP Packet Loss", keys::cmp_m_loss},
    {"Peak RTP Jitter", keys::cmp_m_jitter},
    {"Media Bitrate", keys::cmp_m_bitrate},
    {"Corrupted Frames", keys::cmp_m_corrupt},
}};

// Scans the table from the top and stops at the first equal name: "Startup" gives its catalog
// text, "startup" finds nothing and is handed back. In that second case the result views the
// caller's own characters, so it must not outlive them.
std::string_view localize(const ecomp::CatalogRef& catalog, std::span<const Label> table,
                          std::string_view label) {
    for (const auto& [english, key] : table) {
        if (english == label) return catalog.lookup(key);
    }
    return label;
}

// Outer spaces, tabs and line ends removed.
std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    // Text made up of white space alone has no first character to keep; without this return,
    // substr would be given npos and throw.
    if (first == std::string_view::npos) return {};
    // For " TCP \n" the first kept index is 1 and the last is 3, so the length is 3 - 1 + 1 = 3.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::string format_compare_markdown(const ecomp::CatalogRef& catalog,
                                    const diagnosis::BaselineComparison& comparison) {
    std::string out = fmt::format("# {}\n\n", catalog.lookup(keys::exp_compare_title));
    fmt::format_to(std::back_inserter(out), "- **{}**: {}\n",
                   catalog.lookup(keys::exp_col_baseline_a), comparison.baseline_title);
    fmt::format_to(std::back_inserter(out), "- **{}**: {}\n",
                   catalog.lookup(keys::exp_col_active_b), comparison.active_title);
    fmt::format_to(std::back_inserter(out), "- **Summary**: {}\n\n", comparison.summary);
    out += "| Category | Metric | Baseline A | Active B | Delta |\n";
    out += "|---|---|---|---|---|\n";
    // One line per row in the comparison's order; without rows the table ends after its heading.
    // Names come straight from the row, not through localize.
    for (const diagnosis::ComparisonRow& row : comparison.rows) {
        fmt::format_to(std::back_inserter(out), "| {} | {} | {} | {} | {} |\n", row.category,
                       row.metric, row.baseline, row.active, compare_status_word(row.status));
    }
    return out;
}

std::string_view localize_compare_metric(const ecomp::CatalogRef& catalog, std::string_view label) {
    return localize(catalog, kMetrics, label);
}

std::string_view localize_compare_category(const ecomp::CatalogRef& catalog,
                                           std::string_view label) {
    return localize(catalog, kCategories, label);
}

std::string format_compare_video_line(const model::StreamSession& session) {
    // Trimming first makes a transport of blanks count as missing, so it shows the dash too.
    const std::string_view transport = trim(session.transport_used);
    return fmt::format("{} · {} · {} kbps", model::video_summary(session),
                       transport.empty() ? std::string_view("—") : transport,
                       text::format_fixed(model::total_bitrate_kbps(session), 0));
}

// Same breaks out to the final return, which also catches values outside the enum. With no default
// label, compilers that check enum switches can report a newly added status; the two switches
// below follow the same pattern.
std::string_view compare_status_word(DeltaStatus status) {
    switch (status) {
        case DeltaStatus::Improved:
            return "IMPROVED";
        case DeltaStatus::Regressed:
            return "REGRESSED";
        case DeltaStatus::Changed:
            return "CHANGED";
        case DeltaStatus::Same:
            break;
    }
    return "SAME";
}

// Changed gets the accent tone because it says that values differ without calling that better or
// worse.
StatusBadge compare_status_badge(DeltaStatus status) {
    switch (status) {
        case DeltaStatus::Improved:
            return {keys::exp_badge_improved, ecomp::Tone::Success};
        case DeltaStatus::Regressed:
            return {keys::exp_badge_regressed, ecomp::Tone::Danger};
        case DeltaStatus::Changed:
            return {keys::exp_badge_changed, ecomp::Tone::Accent};
        case DeltaStatus::Same:
            break;
    }
    return {keys::exp_badge_same, ecomp::Tone::Neutral};
}

// Ok shares the final return, so a value outside the enum would also get the Success tone.
ecomp::Tone severity_tone(model::Severity severity) {
    switch (severity) {
        case model::Severity::Error:
            return ecomp::Tone::Danger;
        case model::Severity::Warning:
            return ecomp::Tone::Warning;
        case model::Severity::Info:
            return ecomp::Tone::Accent;
        case model::Severity::Ok:
            break;
    }
    return ecomp::Tone::Success;
}

// The order of the tests is the ranking. With 2 improved, 1 regressed and 5 changed the mixed row
// wins; with 0, 3 and 5 it is the regressed row. The changed count matters only when the other two
// are 0. The mixed test has to come first, or the regressed test would take its cases.
SummaryChoice compare_summary_choice(std::uint64_t improved, std::uint64_t regressed,
                                     std::uint64_t changed) {
    if (regressed > 0 && improved > 0) {
        return {keys::cmp_summary_mixed, SummaryColour::Accent, true, 177};
    }
    if (regressed > 0) return {keys::cmp_summary_regressed, SummaryColour::Red, true, 134};
    if (improved > 0) return {keys::cmp_summary_improved, SummaryColour::Emerald, true, 139};
    if (changed > 0) return {keys::cmp_summary_changed, SummaryColour::Accent, false, 132};
    return {keys::cmp_summary_same, SummaryColour::Border, false, 139};
}

std::string compare_summary_sentence(const ecomp::CatalogRef& catalog,
                                     const diagnosis::BaselineComparison& comparison) {
    const SummaryChoice choice =
        compare_summary_choice(comparison.improved, comparison.regressed, comparison.changed);
    // The template arguments and count below are built from these strings, so they stay in locals
    // until the sentence is formatted.
    const std::string improved = std::to_string(comparison.improved);
    const std::string regressed = std::to_string(comparison.regressed);
    const std::string changed = std::to_string(comparison.changed);
    // The mixed sentence names all three counts, so its template takes three arguments; the other
    // rows share a single one called "count".
    if (choice.key == keys::cmp_summary_mixed) {
        const std::array<ecomp::TemplateArg, 3> args{
            {{"improved", improved}, {"regressed", regressed}, {"changed", changed}}};
        return catalog.format(choice.key, args);
    }
    // Starts as the changed count, which serves two rows: the changed row, and the row for no
    // differences, where it is "0".
    std::string_view count = changed;
    if (choice.key == keys::cmp_summary_regressed) count = regressed;
    if (choice.key == keys::cmp_summary_improved) count = improved;
    const std::array<ecomp::TemplateArg, 1> args{{{"count", count}}};
    return catalog.format(choice.key, args);
}

// With 3 improved, 0 regressed and 1 changed this gives two badges: one starting "1 " in the
// accent tone, then one starting "+3 " in the Success tone. All counts at 0 give an empty list.
std::vector<CountBadge> compare_count_badges(const ecomp::CatalogRef& catalog,
                                             const diagnosis::BaselineComparison& comparison) {
    std::vector<CountBadge> badges;
    if (comparison.changed > 0) {
        badges.push_back(
            {fmt::format("{} {}", comparison.changed, catalog.lookup(keys::exp_badge_changed)),
             ecomp::Tone::Accent});
    }
    if (comparison.regressed > 0) {
        badges.push_back(
            {fmt::format("{} {}", comparison.regressed, catalog.lookup(keys::exp_badge_regressed)),
             ecomp::Tone::Danger});
    }
    // Only this badge puts a plus before its number.
    if (comparison.improved > 0) {
        badges.push_back(
            {fmt::format("+{} {}", comparison.improved, catalog.lookup(keys::exp_badge_improved)),
             ecomp::Tone::Success});
    }
    return badges;
}

}  // namespace ondrel::compare
