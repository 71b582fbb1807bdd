#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ondrel/model/severity.hpp"

namespace ondrel::model {

// One finding of a session. Its id identifies it within the session.
struct DiagnosticFinding {
    std::string id;
    Boundary boundary = Boundary::Inconclusive;
    Severity severity = Severity::Info;
    std::uint8_t confidence = 0;  // percent
    std::string title;
    std::string detail;
    std::string root_cause;
    std::string fix_action;
    std::vector<std::string> evidence_refs;

    friend bool operator==(const DiagnosticFinding&, const DiagnosticFinding&) = default;
};

}  // namespace ondrel::model
