/*
 * Maps the model's enumerations to fixed texts and back by position: an enumerator's number is the
 * index of its text. `json_text` and `display_text` index the tables directly, while the
 * `_from_json_text` functions search the same JSON tables, so a written text reads back as the
 * same value.
 */
#include <array>
#include <cstddef>

#include "ondrel/model/severity.hpp"
#include "ondrel/model/source.hpp"
#include "ondrel/model/video.hpp"

namespace ondrel::model {
namespace {

// Entries follow the enumerators' numeric order. Inserting or moving one in the enum alone would
// silently shift the texts after it.
constexpr std::array<std::string_view, 4> kSeverityTexts{"error", "warning", "info", "ok"};
constexpr std::array<std::string_view, 4> kSeverityLabels{"Error", "Warning", "Info", "Ok"};
constexpr std::array<std::string_view, 7> kBoundaryTexts{
    "healthy", "auth", "control", "transport", "network", "codec", "inconclusive"};
constexpr std::array<std::string_view, 7> kBoundaryLabels{
    "HEALTHY", "AUTH", "CONTROL", "TRANSPORT", "NETWORK", "CODEC", "INCONCLUSIVE"};
constexpr std::array<std::string_view, 3> kTransportTexts{"auto-dual", "tcp", "udp"};
constexpr std::array<std::string_view, 3> kTransportLabels{"Auto TCP+UDP", "TCP", "UDP"};
constexpr std::array<std::string_view, 5> kFrameKindTexts{
    "keyframe-idr", "parameter-set", "predicted-p", "bidirectional-b", "audio-or-other"};
// Ordered like the alternatives of the variant in `ProbeSource`, not like an enum.
constexpr std::array<std::string_view, 5> kSourceKindTexts{
    "empty", "sample", "live-rtsp", "packet-capture", "session-file"};

// Matches exactly, including case: for transports "udp" is found at index 2 and becomes the
// enumerator numbered 2, while "UDP" gives nullopt.
template <class Enum, std::size_t N>
std::optional<Enum> lookup(const std::array<std::string_view, N>& texts, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i] == text) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

// `at` throws `std::out_of_range` for a number beyond the table, such as one from an unchecked
// cast, instead of reading past its end.
std::string_view json_text(Severity value) { return kSeverityTexts.at(static_cast<std::size_t>(value)); }
std::string_view json_text(Boundary value) { return kBoundaryTexts.at(static_cast<std::size_t>(value)); }
std::string_view json_text(Transport value) { return kTransportTexts.at(static_cast<std::size_t>(value)); }
std::string_view json_text(FrameKind value) { return kFrameKindTexts.at(static_cast<std::size_t>(value)); }

std::string_view display_text(Severity value) { return kSeverityLabels.at(static_cast<std::size_t>(value)); }
std::string_view display_text(Boundary value) { return kBoundaryLabels.at(static_cast<std::size_t>(value)); }
std::string_view display_text(Transport value) { return kTransportLabels.at(static_cast<std::size_t>(value)); }

// Accepts the JSON spelling, not the display label; an unknown text is left to the caller as
// nullopt.
std::optional<Severity> severity_from_json_text(std::string_view text) {
    return lookup<Severity>(kSeverityTexts, text);
}
std::optional<Boundary> boundary_from_json_text(std::string_view text) {
    return lookup<Boundary>(kBoundaryTexts, text);
}
std::optional<Transport> transport_from_json_text(std::string_view text) {
    return lookup<Transport>(kTransportTexts, text);
}
std::optional<FrameKind> frame_kind_from_json_text(std::string_view text) {
    return lookup<FrameKind>(kFrameKindTexts, text);
}

// The variant's active index selects the text, so reordering its alternatives changes the result.
std::string_view kind_text(const ProbeSource& source) { return kSourceKindTexts.at(source.value.index()); }

}  // namespace ondrel::model
