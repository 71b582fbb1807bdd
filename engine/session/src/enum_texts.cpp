/*
 * Converts the session model's enums and source kinds to text and back. Two families of text exist
 * side by side: the JSON spellings, which each json_text and its *_from_json_text counterpart take
 * from the tables of the JSON form, and the labels shown to people, which are kept here. Only the
 * JSON spellings have a way back; an unknown text is for the lookup to refuse through the empty
 * optional.
 */
#include <array>
#include <cstddef>

#include "ondrel/model/json_form.hpp"

namespace ondrel::model {
namespace {

// The label tables are indexed by the enumerator's number, so their entries must follow the order
// of the enumerators.
constexpr std::array<std::string_view, 4> kSeverityLabels{"Error", "Warning", "Info", "Ok"};
constexpr std::array<std::string_view, 7> kBoundaryLabels{
    "HEALTHY", "AUTH", "CONTROL", "TRANSPORT", "NETWORK", "CODEC", "INCONCLUSIVE"};
constexpr std::array<std::string_view, 3> kTransportLabels{"Auto TCP+UDP", "TCP", "UDP"};

// An enumerator beyond the end of its table throws std::out_of_range from at() instead of reading
// past it.
template <class E, std::size_t N>
std::string_view label(const std::array<std::string_view, N>& labels, E value) {
    return labels.at(static_cast<std::size_t>(value));
}

}  // namespace

// The JSON texts live in one place, the JSON form's tables.
std::string_view json_text(Severity value) {
    return json::enum_to_text(value);
}
std::string_view json_text(Boundary value) {
    return json::enum_to_text(value);
}
std::string_view json_text(Transport value) {
    return json::enum_to_text(value);
}
std::string_view json_text(FrameKind value) {
    return json::enum_to_text(value);
}

std::optional<Severity> severity_from_json_text(std::string_view text) {
    return json::enum_from_text<Severity>(text);
}
std::optional<Boundary> boundary_from_json_text(std::string_view text) {
    return json::enum_from_text<Boundary>(text);
}
std::optional<Transport> transport_from_json_text(std::string_view text) {
    return json::enum_from_text<Transport>(text);
}
std::optional<FrameKind> frame_kind_from_json_text(std::string_view text) {
    return json::enum_from_text<FrameKind>(text);
}

std::string_view display_text(Severity value) {
    return label(kSeverityLabels, value);
}
std::string_view display_text(Boundary value) {
    return label(kBoundaryLabels, value);
}
std::string_view display_text(Transport value) {
    return label(kTransportLabels, value);
}

// The index of the active alternative selects the text, so the table must keep the order of the
// variant's alternatives.
std::string_view kind_text(const ProbeSource& source) {
    return json::TaggedVariant<ProbeSource::Variant>::texts.at(source.value.index());
}

}  // namespace ondrel::model
