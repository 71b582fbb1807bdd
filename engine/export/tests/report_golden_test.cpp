// The reports of the built-in example trace against its healthy baseline,
// checked against texts written out by hand.

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/export/ai_prompt.hpp>
#include <ondrel/export/json_report.hpp>
#include <ondrel/export/markdown_report.hpp>
#include <ondrel/json/json.hpp>
#include <ondrel/model/json_form.hpp>

#include "export_test_support.hpp"

namespace ondrel::exports {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::read_test_data;

// Every line of `text` indented by `spaces` blanks, as a nested JSON value is.
std::string indented(std::string_view text, std::size_t spaces) {
    std::string out;
    std::size_t start = 0;
    // A text that ends in a newline leaves `start` equal to the size, so `<=` gives the empty last
    // line its own turn. An empty text also takes one turn and comes back empty.
    while (start <= text.size()) {
        // On the last line `find` returns npos, which the minimum turns into the text's size, so
        // the slice and the exit test below need no special case.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // The first line stays as it is, because a nested value starts right after its key on the
        // same line. With 2 blanks, `{`, newline, `}` keeps its first brace at the margin and
        // moves the second one in by two.
        if (start != 0) out += std::string(spaces, ' ');
        out += text.substr(start, end - start);
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Compares the whole prompt byte for byte, so a change of wording, spacing or number format in the
// prompt has to be made in the data file too.
TEST(ReportGolden, PromptOfTheExampleTrace) {
    EXPECT_EQ(build_ai_prompt(diagnosis::build_example_session()),
              read_test_data("example_prompt.md"));
}

// The expected text is the prompt file followed by the tail file, which pins that the Markdown
// report opens with the prompt unchanged. An edit to the prompt therefore shows up here as well.
TEST(ReportGolden, MarkdownOfTheExampleAgainstItsBaseline) {
    const model::StreamSession example = diagnosis::build_example_session();
    const model::StreamSession baseline = diagnosis::build_sample_baseline();
    EXPECT_EQ(render_markdown_report(example, &baseline),
              read_test_data("example_prompt.md") + read_test_data("example_report_tail.md"));
}

TEST(ReportGolden, MarkdownWithoutBaselineHasNoComparison) {
    const model::StreamSession example = diagnosis::build_example_session();
    const std::string tail = read_test_data("example_report_tail.md");
    // The tail file holds the comparison first and the recipes after it, so cutting at the recipes
    // heading gives the report expected without a baseline. If that heading is renamed, `find`
    // returns npos and `substr` throws, which fails the test.
    const std::string recipes = tail.substr(tail.find("\n## Ready-to-Run"));
    EXPECT_EQ(render_markdown_report(example, nullptr),
              read_test_data("example_prompt.md") + recipes);
}

// Covers a healthy session by its parts rather than by a whole file: each expectation below is one
// complete line including its newline, so extra text at the end of a line is caught.
TEST(ReportGolden, PromptOfTheHealthyBaseline) {
    const std::string prompt = build_ai_prompt(diagnosis::build_sample_baseline());
    EXPECT_THAT(prompt, HasSubstr("- **Verdict**: `HEALTHY` — H264 stream verified healthy\n"));
    EXPECT_THAT(prompt, HasSubstr("- **Root Cause**: Handshake, SDP track control, RTP continuity, "
                                  "and decoder parameter sets all passed without blocking "
                                  "faults.\n"));
    EXPECT_THAT(prompt,
                HasSubstr("- **Startup**: TTFF(RTP) 62 ms · First IDR 96 ms · GOP 1.00s (25f)\n"));
    EXPECT_THAT(prompt, HasSubstr("- **RTP Telemetry**: 618 pkts · 0 lost (0.00%) · peak jitter "
                                  "3.4 ms · 3680 kbps · corrupted frames 0/64\n"));
    EXPECT_THAT(prompt, HasSubstr("- **TCP vs UDP Probe**: TCP=200 OK · 618 RTP pkts (618 pkts) | "
                                  "UDP=200 OK · 616 RTP pkts (616 pkts) | Winner: TCP Interleaved "
                                  "(0% loss) — Both TCP and UDP work on wired PoE; TCP recommended "
                                  "for firewall resilience.\n"));
    // With nothing found wrong the findings section is left out altogether, heading included.
    EXPECT_THAT(prompt, Not(HasSubstr("## Detected Findings")));
}

// Checks the report as three adjoining pieces, the head, the session and the prompt, where each
// piece starts at the offset at which the previous one ended. Together they cover every byte.
TEST(ReportGolden, JsonReportOfTheExample) {
    const model::StreamSession example = diagnosis::build_example_session();
    const model::StreamSession baseline = diagnosis::build_sample_baseline();
    const auto report = render_json_report(example, &baseline);
    ASSERT_TRUE(report.has_value()) << report.error();

    const std::string expected_head =
        "{\n"
        "  \"schema\": \"ondrel.report.v2\",\n"
        "  \"product\": \"ondrel\",\n"
        "  \"version\": \"1.0.8\",\n"
        "  \"verdictBoundary\": \"TRANSPORT\",\n"
        "  \"verdictHeadline\": \"UDP media blocked — TCP interleaved succeeds\",\n"
        "  \"rootCause\": \"Firewall, NAT, or VLAN ACL drops inbound UDP RTP ports while TCP port "
        "554 remains open.\",\n"
        "  \"nextAction\": \"Force RTP-over-TCP interleaved (-rtsp_transport tcp / "
        "rtsp_transport=tcp in VMS, OpenCV, FFmpeg, or go2rtc) or allow UDP server_port "
        "traffic.\",\n"
        "  \"session\": ";
    // Stops here on a mismatch, because the offsets below are counted from the length of this
    // head. The failure message is cut to 600 characters, as the report also carries the whole
    // session.
    ASSERT_TRUE(report->starts_with(expected_head)) << report->substr(0, 600);

    // The session in exactly its stored form, one level deep.
    const std::string session_json = indented(model::session_to_json(example), 2);
    // `substr` shortens a length that runs past the end, so a truncated report compares unequal
    // here.
    EXPECT_EQ(report->substr(expected_head.size(), session_json.size()), session_json);
    const std::string after_session = report->substr(expected_head.size() + session_json.size());
    std::string prompt_literal;
    // Builds the prompt as a quoted JSON string, so the comparison below also covers how newlines
    // and quotes in it are escaped.
    json::append_quoted(prompt_literal, build_ai_prompt(example));
    // The prompt is the last member, and the text ends at the closing brace without a newline.
    EXPECT_EQ(after_session, ",\n  \"aiPrompt\": " + prompt_literal + "\n}");

    // The prompt value is the start of the Markdown report, up to the comparison.
    const auto parsed = json::parse_value(*report);
    ASSERT_TRUE(parsed.has_value());
    const std::string markdown = render_markdown_report(example, &baseline);
    // Reading the value back through the parser undoes the escaping, so it can be compared with
    // plain Markdown. The reference points into `parsed`, which has to stay alive while it is
    // used.
    const std::string& ai_prompt = *parsed->find("aiPrompt")->as_string();
    EXPECT_EQ(markdown.substr(0, markdown.find("\n## A/B Comparison")), ai_prompt);

    // The baseline changes nothing.
    EXPECT_EQ(*report, *render_json_report(example, nullptr));
}

// A session without any evidence still renders in full: unknown timings read n/a, target and
// transport are empty code spans, and 0 lost of 0 packets gives 0.00% rather than a failed
// division.
TEST(ReportGolden, IdleSession) {
    const model::StreamSession idle = model::StreamSession::empty();
    EXPECT_EQ(build_ai_prompt(idle),
              "# RTSP Stream Diagnostic Context (Ondrel)\n\n"
              "- **Target**: `` (credentials redacted)\n"
              "- **Transport**: ``\n"
              "- **Verdict**: `INCONCLUSIVE` — Insufficient stream evidence\n"
              "- **Root Cause**: No complete RTSP control + RTP media exchange was captured yet.\n"
              "- **Recommended Fix**: Enter an authorized rtsp:// URL to run an Auto TCP+UDP "
              "probe, or drop a .pcap / .pcapng capture.\n"
              "- **Video Spec**: `No video metadata`\n"
              "- **Startup**: TTFF(RTP) n/a · First IDR n/a · GOP n/a\n"
              "- **RTP Telemetry**: 0 pkts · 0 lost (0.00%) · peak jitter 0.0 ms · 0 kbps · "
              "corrupted frames 0/0\n"
              "\n## Ask\n"
              "Based on the exact protocol, RTP, and GOP evidence above, explain the root cause "
              "and provide the exact camera/VMS/pipeline fix.\n");
    // Rendering JSON succeeds for the empty session too, with the same verdict as in the prompt.
    const auto report = render_json_report(idle, nullptr);
    ASSERT_TRUE(report.has_value());
    EXPECT_THAT(*report, HasSubstr("\n  \"verdictBoundary\": \"INCONCLUSIVE\",\n"
                                   "  \"verdictHeadline\": \"Insufficient stream evidence\",\n"));
}

}  // namespace
}  // namespace ondrel::exports
