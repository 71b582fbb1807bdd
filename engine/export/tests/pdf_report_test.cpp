/*
 * Tests the PDF report at two levels. Most tests build the report's block list, flatten it to
 * plain text lines and search those with small helpers, so wording, figures and limits are checked
 * without reading a PDF. The last tests render real bytes to check font failures, the file frame
 * and repeatable output. The line format of the flattening is shared by all the helpers and by a
 * recorded outline, so changing a prefix means changing them together.
 */
#include <ondrel/export/pdf_report.hpp>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/diagnosis/example_trace.hpp>

#include "export_test_support.hpp"
#include "pdf_report_builder.hpp"

namespace ondrel::exports {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Lines = std::vector<std::string>;

// The blocks one per line: "Title: text", "# heading" ("##" for level 2),
// "P text", "K key = value", "T cell | cell" (the header row first).
Lines outline(const pdf::ReportBuilder& builder) {
    // The title is written first, which lets tests read it as the front line.
    Lines out{"Title: " + builder.title()};
    // The kinds are tried one after another, and a block that is none of the four adds no line, so
    // an outline comparison would not notice it.
    for (const auto& block : builder.blocks()) {
        if (const auto* h = std::get_if<pdf::ReportBlock::Heading>(&block.value)) {
            out.push_back(fmt::format("{} {}", std::string(h->level, '#'), h->text));
        } else if (const auto* p = std::get_if<pdf::ReportBlock::Paragraph>(&block.value)) {
            out.push_back("P " + p->text);
        } else if (const auto* t = std::get_if<pdf::ReportBlock::Table>(&block.value)) {
            // The header row gets the same prefix as the data rows. Code that counts rows through
            // table_under relies on it being the first of them.
            out.push_back(fmt::format("T {}", fmt::join(t->headers, " | ")));
            for (const auto& row : t->rows)
                out.push_back(fmt::format("T {}", fmt::join(row, " | ")));
        } else if (const auto* k = std::get_if<pdf::ReportBlock::KeyValues>(&block.value)) {
            for (const auto& [key, value] : k->pairs) out.push_back("K " + key + " = " + value);
        }
    }
    return out;
}

// This stops before rendering, so text that no font could show can still be examined here.
Lines outline_of(const model::StreamSession& session, const model::StreamSession* baseline) {
    return outline(build_pdf_report(session, baseline));
}

std::string value_of(const Lines& lines, std::string_view key) {
    // The equals sign belongs to the prefix, so a key matches as a whole and not as the beginning
    // of a longer one.
    const std::string prefix = fmt::format("K {} = ", key);
    for (const auto& line : lines) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    // Returning a marker that names the key makes the failed comparison say what was missing. It
    // also keeps a missing key apart from an empty value.
    return "<missing " + std::string(key) + ">";
}

std::size_t count_prefix(const Lines& lines, std::string_view prefix) {
    // Lines are counted, not occurrences, and the prefix has to stand at the very start.
    std::size_t n = 0;
    for (const auto& line : lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// The rows of the table under a heading, without its header row.
Lines table_under(const Lines& lines, std::string_view heading) {
    // The result is empty both when the heading is missing and when no table follows it, so a test
    // that needs to tell these apart has to look for the heading itself. Paragraphs between
    // heading and table are skipped, and any other line ends the search.
    Lines rows;
    auto it = std::find(lines.begin(), lines.end(), "## " + std::string(heading));
    if (it == lines.end()) return rows;
    ++it;
    while (it != lines.end() && it->rfind("P ", 0) == 0) ++it;
    if (it != lines.end() && it->rfind("T ", 0) == 0) ++it;  // the header
    for (; it != lines.end() && it->rfind("T ", 0) == 0; ++it) rows.push_back(*it);
    return rows;
}

TEST(PdfReport, TheExampleAgainstItsBaselineReadsAsRecorded) {
    const auto example = diagnosis::build_example_session();
    const auto baseline = diagnosis::build_sample_baseline();
    const std::string expected = testing::read_test_data("example_pdf_outline.txt");
    // Joining puts no line break after the last line, so one is added to match the end of the
    // recorded file. A deliberate change of the report's wording needs that file updated too.
    EXPECT_EQ(fmt::format("{}\n", fmt::join(outline_of(example, &baseline), "\n")), expected);
}

TEST(PdfReport, TheExampleFiguresTheReportQuotes) {
    const auto example = diagnosis::build_example_session();
    const Lines lines = outline_of(example, nullptr);
    EXPECT_EQ(
        lines.front(),
        "Title: Ondrel Proof Report \u2014 Field Sample \u00b7 1080p H.264 (UDP Blocked + Burst "
        "Loss)");
    EXPECT_EQ(value_of(lines, "Product"), "Ondrel v1.0.8");
    EXPECT_EQ(value_of(lines, "Failure Boundary"), "TRANSPORT");
    // The loss share is 6 of 612 + 6 packets, which is 0.97%.
    EXPECT_EQ(value_of(lines, "RTP Telemetry"),
              "612 pkts \u00b7 6 lost (0.97%) \u00b7 peak jitter 28.4 ms \u00b7 3640 kbps");
    EXPECT_EQ(value_of(lines, "Startup Latency"),
              "First RTP 89 ms \u00b7 First IDR 142 ms \u00b7 Corrupted frames 11/64");
    // Without a baseline there is no comparison.
    EXPECT_THAT(lines, Not(Contains("## A/B Comparison vs Baseline A")));
    // The four cells are matched as one complete row, which also pins the column order: severity
    // with boundary, title, cause and remedy.
    EXPECT_THAT(table_under(lines, "Diagnostic Findings"),
                Contains("T Warning / NETWORK | Elevated RTP jitter (28.4 ms) | Wireless "
                         "contention, congested uplink, or camera encoder frame pacing bursts. | "
                         "Increase client jitter buffer (e.g., 150\u2013300 ms) or move the camera "
                         "to wired PoE Ethernet."));
}

TEST(PdfReport, MissingFiguresAndMeasuredReals) {
    model::StreamSession s = diagnosis::build_example_session();
    // The peak jitter also reads the telemetry, which a session without
    // stream figures has none of either.
    s.rtp_metrics.clear();
    s.telemetry.clear();
    s.video_spec.time_to_first_rtp_ms.reset();
    s.video_spec.time_to_first_idr_ms.reset();
    Lines lines = outline_of(s, nullptr);
    // Without stream metrics the packet count is the number of packet records, taken from the
    // session so that the test does not repeat the size of the example.
    EXPECT_EQ(value_of(lines, "RTP Telemetry"),
              fmt::format("{} pkts \u00b7 0 lost (0.00%) \u00b7 peak jitter 0.0 ms \u00b7 0 kbps",
                          s.rtp_packets.size()));
    EXPECT_EQ(value_of(lines, "Startup Latency"),
              "First RTP n/a \u00b7 First IDR n/a \u00b7 Corrupted frames 11/64");

    // Times at the tenth of a millisecond, rates in whole kbps: never the
    // binary noise of the sums that made them.
    s.video_spec.time_to_first_rtp_ms = 412.5;
    // The tail of this number is typical noise of added floating point values, and it has to
    // disappear in the printed 75.1.
    s.video_spec.time_to_first_idr_ms = 75.10500000000002;
    s.handshake.resize(2);
    // In binary this sum is slightly more than 0.3, so printing it in full would show a long tail.
    // The next step's 1234.5678 reads as 1235 without a decimal, although 412.5 keeps its tenth.
    s.handshake[0].offset_ms = 0.1 + 0.2;
    s.handshake[1].offset_ms = 1234.5678;
    // The list was cleared above, so this adds one entry with default values. Loss and jitter stay
    // zero, and the packet count now comes from the entry instead of the records.
    s.rtp_metrics.resize(1);
    s.rtp_metrics[0].packet_count = 10;
    s.rtp_metrics[0].bitrate_kbps = 2110.6843212473705;
    lines = outline_of(s, nullptr);
    EXPECT_EQ(value_of(lines, "Startup Latency"),
              "First RTP 412.5 ms \u00b7 First IDR 75.1 ms \u00b7 Corrupted frames 11/64");
    EXPECT_EQ(value_of(lines, "RTP Telemetry"),
              "10 pkts \u00b7 0 lost (0.00%) \u00b7 peak jitter 0.0 ms \u00b7 2111 kbps");
    EXPECT_THAT(
        table_under(lines, "RTSP Handshake Sequence"),
        ElementsAre(HasSubstr("T +0.3 ms | client -> server | "), HasSubstr("T +1235 ms | ")));
}

TEST(PdfReport, TablesAreCutToTheirLimitsAndEmptySectionsChange) {
    const auto baseline = diagnosis::build_sample_baseline();
    // The handshake is filled up to 30 steps by copying its last one, so the example must have at
    // least one step to copy.
    model::StreamSession many = diagnosis::build_example_session();
    for (int i = 0; i < 20; ++i) {
        model::DiagnosticFinding f;
        f.id = fmt::format("extra-{:02}", i);
        f.severity = model::Severity::Info;
        f.boundary = model::Boundary::Codec;
        f.title = f.id;
        many.findings.push_back(f);
    }
    while (many.handshake.size() < 30) many.handshake.push_back(many.handshake.back());
    Lines lines = outline_of(many, &baseline);
    // Twenty added findings and thirty steps exceed their limits, so the sizes are the limits
    // themselves: 12 findings, 16 steps and 10 comparison rows. Header rows are not included in
    // these numbers.
    EXPECT_EQ(table_under(lines, "Diagnostic Findings").size(), 12u);
    EXPECT_EQ(table_under(lines, "RTSP Handshake Sequence").size(), 16u);
    EXPECT_EQ(table_under(lines, "A/B Comparison vs Baseline A").size(), 10u);
    EXPECT_THAT(lines, Contains("## Dual-Transport Probe Matrix (TCP vs UDP)"));

    // The healthy baseline has no findings; without handshake and dual probe
    // those sections go, heading included.
    model::StreamSession quiet = baseline;
    quiet.handshake.clear();
    quiet.dual_transport.reset();
    // The rest depends on a session without findings. If a new diagnosis rule started to flag the
    // baseline, this stops the test here instead of failing on the wording below.
    ASSERT_TRUE(diagnosis::diagnose_session(quiet).findings.empty());
    lines = outline_of(quiet, nullptr);
    const auto findings = std::find(lines.begin(), lines.end(), "## Diagnostic Findings");
    // The next check reads the line after the heading, so the heading must have been found first.
    ASSERT_NE(findings, lines.end());
    EXPECT_EQ(*(findings + 1), "P No protocol, transport, network, or codec issues were detected.");
    EXPECT_EQ(count_prefix(lines, "## "), 2u);  // findings and recipes
    // The empty findings section uses a sentence instead of a table, and the other tables are gone
    // with their sections.
    EXPECT_EQ(count_prefix(lines, "T "), 0u);
}

TEST(PdfReport, FourRecipesWithoutGo2rtc) {
    const Lines lines = outline_of(diagnosis::build_example_session(), nullptr);
    Lines tools;
    for (const auto& line : lines) {
        // Recipe paragraphs are recognised by their shape, a tool name followed by text in
        // parentheses and a colon. Finding paragraphs can look alike, so those with a root cause
        // are left out. The tool is the word after the two-character prefix.
        if (line.rfind("P ", 0) == 0 && line.find(" (") != std::string::npos &&
            line.find("): ") != std::string::npos && line.find("Root Cause") == std::string::npos)
            tools.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    EXPECT_THAT(tools, ElementsAre("FFmpeg", "FFprobe", "OpenCV", "GStreamer"));
    // The recipes close the report, and GStreamer is the last of them because the go2rtc entry is
    // dropped.
    EXPECT_EQ(lines.back().rfind("P GStreamer (", 0), 0u);
}

TEST(PdfReport, ALiveProbeIsTitledWithItsRedactedUrl) {
    model::StreamSession s = diagnosis::build_example_session();
    // Replacing the source is enough to change both the title and the target line, so neither may
    // keep the example's name.
    s.source = model::ProbeSource::LiveRtsp{"rtsp://cam.local:554/live", model::Transport::Tcp,
                                            "ua", std::nullopt};
    const Lines lines = outline_of(s, nullptr);
    EXPECT_EQ(lines.front(), "Title: Ondrel Proof Report \u2014 rtsp://cam.local:554/live");
    EXPECT_EQ(value_of(lines, "Target (Redacted)"), "rtsp://cam.local:554/live");
}

TEST(PdfReport, RenderingFailsOnlyForCharactersNoFontHas) {
    model::StreamSession s = diagnosis::build_example_session();
    // The four bytes are the UTF-8 form of U+1F600, the code point that the error message has to
    // name.
    s.source = model::ProbeSource::PacketCapture{"clip \xF0\x9F\x98\x80.pcap", "pcap", 10};
    const auto failed = render_pdf_report(s, nullptr);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "generate PDF report: report font does not contain U+1F600");

    // Bytes that are not UTF-8 read as U+FFFD, which no report font has either.
    s.source = model::ProbeSource::PacketCapture{"bad\xFF.pcap", "pcap", 10};
    EXPECT_EQ(render_pdf_report(s, nullptr).error(),
              "generate PDF report: report font does not contain U+FFFD");

    // Controls and CJK text render.
    s.source = model::ProbeSource::PacketCapture{"\xE5\x89\x8D\xE9\x97\xA8\x01.pcap", "pcap", 10};
    // The capture name above combines two Chinese characters with a control byte, and this value
    // adds a carriage return, a line feed and a tab. None of them may reach the font lookup as a
    // missing character.
    s.transport_used = "TCP\r\n\tinterleaved";
    const auto rendered = render_pdf_report(s, nullptr);
    ASSERT_TRUE(rendered.has_value()) << rendered.error();
    EXPECT_EQ(std::string(rendered->begin(), rendered->begin() + 8), "%PDF-1.5");
}

// The acceptance check reads the rendered example back with poppler; here
// only what must hold of the bytes themselves.
TEST(PdfReport, TheSameSessionGivesTheSameBytes) {
    const auto example = diagnosis::build_example_session();
    const auto baseline = diagnosis::build_sample_baseline();
    // Taking the value directly throws if rendering failed, so the test fails here rather than
    // comparing two errors.
    const auto bytes = render_pdf_report(example, &baseline).value();
    EXPECT_EQ(render_pdf_report(example, &baseline).value(), bytes);  // no dates, no randomness
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("%PDF-1.5\n", 0), 0u);
    // The end marker and its line feed are six bytes, so nothing may follow them in the file.
    EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
}

}  // namespace
}  // namespace ondrel::exports
