#pragma once

#include <optional>
#include <string_view>

namespace ondrel::model {

// Grade of a finding, handshake step or verdict. The declaration order is the
// sort order of findings: errors first.
enum class Severity { Error, Warning, Info, Ok };

// The part of the streaming chain a finding or verdict blames.
enum class Boundary { Healthy, Auth, Control, Transport, Network, Codec, Inconclusive };

// Text stored in session JSON ("error", "transport", ...).
std::string_view json_text(Severity value);
std::string_view json_text(Boundary value);
[[nodiscard]] std::optional<Severity> severity_from_json_text(std::string_view text);
[[nodiscard]] std::optional<Boundary> boundary_from_json_text(std::string_view text);

// Label shown to users: "Error", "Warning", "Info", "Ok".
std::string_view display_text(Severity value);
// Upper-case name shown in badges: "HEALTHY" ... "INCONCLUSIVE".
std::string_view display_text(Boundary value);

}  // namespace ondrel::model
