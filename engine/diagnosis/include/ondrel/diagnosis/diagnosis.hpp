#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/model/finding.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::diagnosis {

// The verdict of one session together with its ordered findings.
struct DiagnosisSummary {
    std::string headline;
    std::string root_cause;
    std::string next_action;
    // Id of the finding that gave the verdict; absent for healthy and inconclusive.
    std::optional<std::string> verdict_finding_id;
    std::uint64_t error_count = 0;
    std::uint64_t warning_count = 0;
    model::Severity severity = model::Severity::Info;
    model::Boundary boundary = model::Boundary::Inconclusive;
    // The session's findings and the rule findings, sorted, repeated ids removed.
    std::vector<model::DiagnosticFinding> findings;

    friend bool operator==(const DiagnosisSummary&, const DiagnosisSummary&) = default;
};

// Rule ids, in the order the rules run.
inline constexpr const char* kRuleUdpBlockedTcpOk = "transport-udp-blocked-tcp-ok";
inline constexpr const char* kRuleRtpLossCascade = "network-rtp-loss-cascade";
inline constexpr const char* kRuleLongGopInterval = "codec-long-gop-interval";
inline constexpr const char* kRuleNoIdrCaptured = "codec-no-idr-captured";
inline constexpr const char* kRuleMissingParamSets = "codec-missing-param-sets";
inline constexpr const char* kRuleHighJitter = "network-high-jitter";
inline constexpr const char* kRuleNoRtpMedia = "transport-no-rtp-media";

// Diagnoses a session: never fails, never changes the session, and gives an
// equal summary when run again on a session holding its findings.
DiagnosisSummary diagnose_session(const model::StreamSession& session);

// Stable order of findings: severity (error first), confidence high to low,
// id in ascending byte order.
void sort_findings(std::vector<model::DiagnosticFinding>& findings);

// Drops every finding whose id equals that of the finding kept just before it.
void remove_repeated_ids(std::vector<model::DiagnosticFinding>& findings);

}  // namespace ondrel::diagnosis
