/*
 * Writes a session as one JSON object: schema and product identification, the main diagnosis
 * fields, the serialized session and the prompt text. The diagnosis and the prompt are computed
 * first, then the writer receives strictly alternating keys and values. The baseline parameter is
 * unnamed, so a comparison never appears in this output.
 */
#include "ondrel/export/json_report.hpp"

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/export/ai_prompt.hpp>
#include <ondrel/export/product.hpp>
#include <ondrel/json/writer.hpp>
#include <ondrel/model/json_form.hpp>
#include <ondrel/model/severity.hpp>

#include "valid_utf8.hpp"

namespace ondrel::exports {
namespace {

// Room for the nested session up front, so a large session grows the output
// once rather than by repeated doubling.
std::size_t estimated_size(const model::StreamSession& s) {
    // Adds a fixed base to a rough byte count for each record. With 1000 RTP packets, 10 messages
    // and nothing else this gives 8192 + 420000 + 20480 = 448672.
    return 8192 + s.rtp_packets.size() * 420 + s.access_units.size() * 700 +
           s.telemetry.size() * 160 + s.rtcp_packets.size() * 260 + s.messages.size() * 2048;
}

}  // namespace

tl::expected<std::string, std::string> render_json_report(
    const model::StreamSession& session, const model::StreamSession* /*baseline*/) {
    const diagnosis::DiagnosisSummary diagnosis = diagnosis::diagnose_session(session);
    const std::string prompt = build_ai_prompt(session);

    json::Writer writer(estimated_size(session));
    writer.begin_object();
    writer.key("schema");
    writer.value_string("ondrel.report.v2");
    writer.key("product");
    writer.value_string(kProductId);
    writer.key("version");
    writer.value_string(kProductVersion);
    writer.key("verdictBoundary");
    writer.value_string(model::display_text(diagnosis.boundary));
    writer.key("verdictHeadline");
    writer.value_string(diagnosis.headline);
    writer.key("rootCause");
    writer.value_string(diagnosis.root_cause);
    writer.key("nextAction");
    writer.value_string(diagnosis.next_action);
    writer.key("session");
    // Has to supply exactly one value for the key just written.
    model::serialize(writer, session);
    writer.key("aiPrompt");
    writer.value_string(prompt);
    writer.end_object();

    std::string out = writer.take();
    make_valid_utf8(out);
    return out;
}

}  // namespace ondrel::exports
