#pragma once

// The four KPI delta cards between the summary and the table: one measure of
// Active B each, its change from Baseline A and two bars comparing them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::compare {

struct CompareKpiCard {
    std::string title;
    std::string value;   // B's measure, shown large
    std::string delta;   // A to B, in the badge
    std::string detail;  // both measures on one line
    float bar_a = 0.0F;  // 0..1 of the strip
    float bar_b = 0.0F;
    ecomp::Tone tone = ecomp::Tone::Neutral;  // the badge's and B's bar's
    bool operator==(const CompareKpiCard&) const = default;
};

// What the cards read of one session.
struct KpiMeasures {
    double loss_pct = 0.0;
    double jitter_ms = 0.0;
    std::optional<double> first_idr_ms;
    std::uint64_t corrupted = 0;
    std::uint64_t frames = 0;
    bool operator==(const KpiMeasures&) const = default;
};
[[nodiscard]] KpiMeasures kpi_measures(const model::StreamSession& session);

// Loss, jitter, first IDR and corrupted frames, in that order.
[[nodiscard]] std::array<CompareKpiCard, 4> build_compare_kpi_cards(
    const ecomp::CatalogRef& catalog, const KpiMeasures& a, const KpiMeasures& b);
[[nodiscard]] std::array<CompareKpiCard, 4> build_compare_kpi_cards(
    const ecomp::CatalogRef& catalog, const model::StreamSession& a, const model::StreamSession& b);

// Neutral within the tolerance, else Danger when B is higher and Success when
// lower; Neutral when either is not a number.
[[nodiscard]] ecomp::Tone kpi_tone(double a, double b, double tolerance);

struct BarFractions {
    float a = 0.0F;
    float b = 0.0F;
    bool operator==(const BarFractions&) const = default;
};
// Each measure against the larger one; none below a maximum of 0.0001.
[[nodiscard]] BarFractions kpi_bar_fractions(double a, double b);

// The row of four cards for baseline A and session B.
void show_compare_kpi_cards(gui::Ui& ui, const model::StreamSession& baseline,
                            const model::StreamSession& active);
// One card, `width` wide and 90 high.
void show_compare_kpi_card(gui::Ui& ui, const CompareKpiCard& card, float width);

}  // namespace ondrel::compare
