#pragma once

// The example session with every text a report shows from the session
// replaced by markup, quotes, an ampersand and bytes that are not UTF-8, for
// checking that reports render such texts as text.

#include <string>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/model/session.hpp>

namespace ondrel::test_support {

inline const std::string kHostileText = "<script>alert(\"x\")</script> it's & \xff\xfe end";

inline model::StreamSession hostile_session() {
    model::StreamSession session = diagnosis::build_example_session();
    session.source = model::ProbeSource::Sample{kHostileText};
    session.transport_used = kHostileText;
    session.messages.resize(1);
    session.messages[0].raw_redacted = kHostileText;
    session.messages[0].method_or_status = kHostileText;
    session.handshake.resize(1);
    session.handshake[0].summary = kHostileText;
    model::DiagnosticFinding finding;
    finding.id = "hostile";
    finding.severity = model::Severity::Error;
    finding.title = kHostileText;
    finding.detail = kHostileText;
    finding.root_cause = kHostileText;
    finding.fix_action = kHostileText;
    session.findings.push_back(finding);
    return session;
}

}  // namespace ondrel::test_support
