#pragma once

// What the Diagnosis page shows of a session, worked out without a window:
// the KPI tile texts and tones, the verdict's colours, the page geometry and
// the card choices.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/analysis/palette.hpp"
#include "ondrel/application/action.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/model/dual_transport.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/model/severity.hpp"

namespace ondrel::overview {

// At most this many findings are listed.
inline constexpr std::size_t kMaxFindingsShown = 5;

// "HEALTHY" … "INCONCLUSIVE"; a value outside the list gives its number.
[[nodiscard]] std::string boundary_name(model::Boundary boundary);
// The verdict's tone: Info is Accent here.
[[nodiscard]] ecomp::Tone verdict_tone(model::Severity severity);
// The verdict stripe: palette red, amber and emerald, or the theme's accent for Info.
[[nodiscard]] gui::Color32 verdict_color(model::Severity severity, const ecomp::ThemeTokens& tokens,
                                         const analysis::AnalysisPalette& palette);
// A finding's badge tone: Info is Neutral here.
[[nodiscard]] ecomp::Tone finding_tone(model::Severity severity);

// One KPI tile's texts.
struct KpiTile {
    std::string value;
    std::string badge;
    ecomp::Tone tone = ecomp::Tone::Neutral;
    std::string detail;
    bool operator==(const KpiTile&) const = default;
};

// Texts are looked up in `texts` (the product catalog); everything else is
// fixed English. Measured figures read at the precision they were measured;
// a session in which no RTP packet arrived has no loss figure ("—", Neutral).
[[nodiscard]] KpiTile video_tile(const model::StreamSession& session);
[[nodiscard]] KpiTile startup_tile(const model::StreamSession& session,
                                   const ecomp::CatalogRef& texts);
[[nodiscard]] KpiTile rtp_tile(const model::StreamSession& session, const ecomp::CatalogRef& texts);
[[nodiscard]] KpiTile transport_tile(const model::StreamSession& session,
                                     const ecomp::CatalogRef& texts);
// The lower transport of an RTSP Transport header ("RTP/AVP/TCP;…"), UDP
// when it names none ("RTP/AVP;unicast;…", the RTSP default). For any other
// text: "TCP" when the upper-cased text holds TCP, else "UDP" when it holds
// UDP, else "—".
[[nodiscard]] std::string_view transport_label(std::string_view transport_used);

// The page's widths for the available width `w` of its body.
struct PageGeometry {
    float kpi_tile = 160.0F;  // each of the four tiles
    float ladder_column = 280.0F;
    float chart_column = 348.0F;
    float bottom_column = 280.0F;  // findings and recipes each
    bool operator==(const PageGeometry&) const = default;
};
[[nodiscard]] PageGeometry page_geometry(float w);

// The stripe painted over the verdict box's left edge.
[[nodiscard]] gui::Rect verdict_stripe(gui::Rect box);

// Height the findings list may scroll in, for the card's minimum height.
[[nodiscard]] float findings_scroll_height(float card_min_height);

// The recipe shown for the draft's choice: the last one past the list, none
// for an empty list. The choice itself is left as it is.
[[nodiscard]] std::optional<std::size_t> shown_recipe(std::size_t count, std::uint64_t selected);
// "{} command" of the recipe's tool, with the command as it is.
[[nodiscard]] application::actions::CopyText copy_command(const exports::ClientRecipe& recipe);

// The recommendation's colour: muted when UDP works, else the success colour
// when TCP does, else the failure colour.
[[nodiscard]] gui::Color32 recommendation_color(const model::DualTransportSummary& dual,
                                                const ecomp::ThemeTokens& tokens,
                                                gui::Color32 success, gui::Color32 failure);

// The camera the Watch button adds: only for a live probe, with the form's
// user name and password as they are.
[[nodiscard]] std::optional<application::AddCameraRequest> watch_request(
    const model::StreamSession& session, const application::ViewState& draft);

}  // namespace ondrel::overview
