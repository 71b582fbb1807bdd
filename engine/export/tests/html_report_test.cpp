// Figures of the example trace worked out by hand from its telemetry and
// frame sizes, the empty states, the bounds and hostile session texts.
#include <ondrel/export/html_report.hpp>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/export/ai_prompt.hpp>
#include <ondrel/test_support/hostile_session.hpp>
#include <ondrel/text/utf8.hpp>

namespace ondrel::exports {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Stepping on by one character also counts overlapping matches; the needles used here are fixed,
// non-empty markup.
std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

TEST(EscapeHtml, ReplacesTheFiveCharactersAmpersandFirst) {
    // The input that already looks like an entity must come out escaped once more, so the function
    // is not meant to be applied twice. If the ampersand were replaced last, the less-than sign
    // would first become an entity and then have its own ampersand escaped.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain · text", "plain · text"},
        {"a & b", "a &amp; b"},
        {"&lt;", "&amp;lt;"},
        {"<script>", "&lt;script&gt;"},
        {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(escape_html(in), out) << in;
}

TEST(HtmlReport, FiguresOfTheExampleTrace) {
    const std::string html = render_html_report(diagnosis::build_example_session(), nullptr);
    EXPECT_THAT(html, StartsWith("<!DOCTYPE html>"));
    EXPECT_THAT(html, EndsWith("</html>"));
    EXPECT_THAT(html, HasSubstr("<title>Ondrel Report \u2014 Field Sample \u00b7 1080p H.264 (UDP "
                                "Blocked + Burst Loss)</title>"));
    // These peaks come from the telemetry samples of the chart. The figure card checked further
    // down reports 28.4 ms of jitter, so the two are not interchangeable.
    EXPECT_THAT(html, HasSubstr(">Peak 5184 kbps (cyan) \u00b7 Jitter 28.2 ms (amber) \u00b7 Loss "
                                "spikes (red)</text>"));
    // Points 13 and 14 of 50 lost three packets each.
    EXPECT_THAT(html, HasSubstr("<line x1=\"259.4\" y1=\"10\" x2=\"259.4\" y2=\"116\" "
                                "stroke=\"#f87171\" stroke-width=\"2\"><title>Lost 3 pkts at "
                                "+650ms</title></line>"));
    // Fifty points spread over x from 10 to 950 lie 940 / 49 = 19.18 apart, so point 14 is at 10 +
    // 14 * 19.18 = 278.6. At 50 ms per point that is 700 ms.
    EXPECT_THAT(html, HasSubstr("<line x1=\"278.6\" y1=\"10\" x2=\"278.6\" y2=\"116\" "
                                "stroke=\"#f87171\" stroke-width=\"2\"><title>Lost 3 pkts at "
                                "+700ms</title></line>"));
    // Points without loss get no marker, so the two lossy points account for all the lines in the
    // page.
    EXPECT_EQ(count_of(html, "<line "), 2u);
    // A value is drawn at 116 - 102 * value / peak, so larger values lie higher. The first list is
    // the bitrate and the second the jitter, each scaled to its own peak.
    EXPECT_THAT(html, HasSubstr("points=\"10.0,48.7 29.2,46.1 "));
    EXPECT_THAT(html, HasSubstr("points=\"10.0,100.8 29.2,84.9 "));

    // 64 units scaled to the largest, 76800 bytes (#50): step 15, width 13.
    EXPECT_EQ(count_of(html, "<rect "), 64u);
    // The height is 118 * bytes / largest, here 118 * 68400 / 76800 = 105.1, and bars stand on the
    // baseline at 126, so y is 126 - 105.1 = 20.9. The step of 15 is the width of 960 shared by 64
    // units.
    EXPECT_THAT(html,
                HasSubstr("<rect x=\"0.0\" y=\"20.9\" width=\"13.0\" height=\"105.1\" rx=\"2\" "
                          "fill=\"#f59e0b\"><title>#0 IDR 68400 B</title></rect>"));
    // The P frame has its own colour: 18017 bytes give a height of 27.7, and index 1 puts it at x
    // = 15.
    EXPECT_THAT(html,
                HasSubstr("<rect x=\"15.0\" y=\"98.3\" width=\"13.0\" height=\"27.7\" rx=\"2\" "
                          "fill=\"#38bdf8\"><title>#1 P 18017 B</title></rect>"));
    EXPECT_THAT(html, HasSubstr("<rect x=\"30.0\" y=\"112.4\" width=\"13.0\" height=\"13.6\" "
                                "rx=\"2\" fill=\"#a78bfa\"><title>#2 B 8866 B</title></rect>"));
    // This is a P frame too, yet it is red instead of blue, so the frame type alone does not
    // decide the colour. Its place is 14 * 15 = 210.
    EXPECT_THAT(html, HasSubstr("<rect x=\"210.0\" y=\"93.1\" width=\"13.0\" height=\"32.9\" "
                                "rx=\"2\" fill=\"#f87171\"><title>#14 P 21438 B</title></rect>"));
    EXPECT_THAT(html, HasSubstr("<rect x=\"390.0\" y=\"113.3\" width=\"13.0\" height=\"12.7\" "
                                "rx=\"2\" fill=\"#a78bfa\"><title>#26 B 8258 B</title></rect>"));

    // Joining the label and its value in one needle makes sure that a figure stands under the
    // right label and is not found elsewhere in the page.
    const auto kpi = [](const std::string& label, const std::string& value) {
        return "<div class=\"lbl\">" + label + "</div><div class=\"val\">" + value + "</div>";
    };
    EXPECT_THAT(html, HasSubstr(kpi("Video Spec",
                                    "H264 \u00b7 1920\u00d71080 \u00b7 High@L4.0 "
                                    "\u00b7 25.0 fps")));
    EXPECT_THAT(html, HasSubstr(kpi("Transport", "RTP/AVP/TCP (interleaved 0-1)")));
    // Six packets are lost and 612 received, so the share is 6 / 618 = 0.97%. Dividing by the
    // received packets alone would give 0.98%.
    EXPECT_THAT(html, HasSubstr(kpi("RTP Loss / Jitter", "0.97% \u00b7 28.4 ms")));
    EXPECT_THAT(html, HasSubstr(kpi("Startup TTFF / IDR", "89 ms / 142 ms")));
    EXPECT_THAT(html, HasSubstr("ONDREL v1.0.8 \u00b7 CREDENTIAL-REDACTED PROOF REPORT"));
    // The page has one click handler of its own. The hostile session test expects the same number,
    // so markup smuggled in through session text would raise it.
    EXPECT_EQ(count_of(html, "onclick="), 1u);
    EXPECT_THAT(
        html, HasSubstr("<pre>" + escape_html(build_ai_prompt(diagnosis::build_example_session())) +
                        "</pre>"));
    EXPECT_THAT(html, Not(HasSubstr("A/B Comparison")));
    // No http text may appear at all, so the report has no absolute web links or resources and can
    // be read offline.
    EXPECT_THAT(html, Not(HasSubstr("http")));
}

TEST(HtmlReport, BaselineAddsTheComparisonAndIsStable) {
    const model::StreamSession example = diagnosis::build_example_session();
    const model::StreamSession baseline = diagnosis::build_sample_baseline();
    const std::string html = render_html_report(example, &baseline);
    EXPECT_THAT(html, HasSubstr("<h2>A/B Comparison vs Baseline A</h2>"));
    EXPECT_THAT(html, HasSubstr("<th>Category</th><th>Metric</th><th>Baseline A</th><th>Active "
                                "B</th><th>Delta</th>"));
    // Rendering the same pair twice must give identical text, which rules out times, random ids or
    // unordered containers in the output.
    EXPECT_EQ(html, render_html_report(example, &baseline));
}

TEST(HtmlReport, EmptySessionShowsTheEmptyStates) {
    // Nothing is filled in here, so each section has to show its own wording for missing data.
    const std::string html = render_html_report(model::StreamSession{}, nullptr);
    EXPECT_THAT(html, HasSubstr("<p style=\"color:var(--muted)\">No RTP telemetry samples "
                                "captured.</p>"));
    EXPECT_THAT(html, HasSubstr("<p style=\"color:var(--muted)\">No video access units "
                                "captured.</p>"));
    EXPECT_THAT(html, HasSubstr("<p style=\"color:var(--muted)\">No RTSP messages captured.</p>"));
    EXPECT_THAT(html, HasSubstr("<td colspan=\"4\">No protocol, transport, RTP, or codec faults "
                                "detected.</td>"));
    EXPECT_THAT(html, HasSubstr("<th>Summary</th></tr></thead><tbody>\n</tbody>"));
    // A chart without data is left out completely and replaced by the sentence above, rather than
    // drawn with empty axes.
    EXPECT_THAT(html, Not(HasSubstr("<svg")));
    EXPECT_THAT(html, HasSubstr("<div class=\"val\">\u2014 / \u2014</div>"));
    EXPECT_THAT(html, EndsWith("</html>"));
}

TEST(HtmlReport, ChartBounds) {
    model::StreamSession session;
    // The second and third numbers of a sample are its bitrate and jitter. Both samples stay far
    // below the chart floors, so the floors and not the data set the scale.
    session.telemetry = {{0.0, 40.0, 2.0, 0, 1}, {50.0, 80.0, 4.0, 0, 1}};
    for (int i = 0; i < 300; ++i) {
        model::AccessUnitFrame unit;
        unit.index = static_cast<std::uint64_t>(i);
        // The largest unit sits at the end, beyond the drawn bars, and unit 1 is empty. This
        // separates the scale, which looks at all the units, from the drawing, which stops early.
        unit.total_bytes = i == 299 ? 1000 : (i == 1 ? 0 : 500);
        session.access_units.push_back(unit);
    }
    std::string html = render_html_report(session, nullptr);
    // Small figures are scaled to the floors of 100 kbps and 10 ms.
    EXPECT_THAT(html, HasSubstr(">Peak 100 kbps (cyan) \u00b7 Jitter 10.0 ms (amber)"));
    // With the floor of 100 kbps, 40 gives 116 - 102 * 0.4 = 75.2 and 80 gives 34.4. For jitter
    // the floor of 10 ms turns 2 and 4 into 95.6 and 75.2.
    EXPECT_THAT(html, HasSubstr("points=\"10.0,75.2 950.0,34.4 \""));
    EXPECT_THAT(html, HasSubstr("points=\"10.0,95.6 950.0,75.2 \""));
    // Only 120 bars, 6 wide on a step of 8, scaled to unit #299 which is not drawn.
    EXPECT_EQ(count_of(html, "<rect "), 120u);
    // 500 of 1000 bytes is half of 118, so the height is 59.0. Scaling to the drawn bars alone
    // would make this bar full height.
    EXPECT_THAT(html, HasSubstr("<rect x=\"0.0\" y=\"67.0\" width=\"6.0\" height=\"59.0\""));
    // An empty unit still gets a bar 6 high, so it stays visible.
    EXPECT_THAT(html, HasSubstr("<rect x=\"8.0\" y=\"120.0\" width=\"6.0\" height=\"6.0\""));
    EXPECT_THAT(html, HasSubstr("<title>#119 P 500 B</title>"));
    EXPECT_THAT(html, Not(HasSubstr("<title>#120 ")));

    // With one sample there is no distance between points to divide by; the single point must land
    // at the left edge with a finite x.
    session.telemetry.resize(1);
    html = render_html_report(session, nullptr);
    EXPECT_THAT(html, HasSubstr("points=\"10.0,75.2 \""));
}

TEST(HtmlReport, TranscriptKeepsTheFirstFortyMessages) {
    model::StreamSession session;
    // One message more than the limit is enough to show the cut, and the number in the text tells
    // which one was dropped.
    for (int i = 0; i < 41; ++i) {
        model::RtspExchangeRecord message;
        message.offset_ms = i * 10.4;
        message.direction = "C->S";
        message.method_or_status = "OPTIONS";
        message.raw_redacted = "OPTIONS rtsp://cam/ RTSP/1.0\r\nCSeq: " + std::to_string(i);
        session.messages.push_back(message);
    }
    const std::string html = render_html_report(session, nullptr);
    EXPECT_EQ(count_of(html, "<details><summary><code>"), 40u);
    // This is the last message kept, number 39: 39 * 10.4 = 405.6, which rounds to 406. The arrow
    // in the direction is escaped, while line breaks inside the preformatted block stay as they
    // are.
    EXPECT_THAT(html, HasSubstr("<summary><code>+406ms</code> <strong>C-&gt;S</strong> \u2014 "
                                "OPTIONS</summary><pre>OPTIONS rtsp://cam/ RTSP/1.0\r\nCSeq: 39"
                                "</pre>"));
    EXPECT_THAT(html, Not(HasSubstr("CSeq: 40<")));
}

TEST(HtmlReport, HostileTextsRenderAsText) {
    const model::StreamSession session = test_support::hostile_session();

    // The session serves as its own baseline, so its texts also pass through the comparison table.
    const std::string html = render_html_report(session, &session);
    EXPECT_TRUE(text::is_valid_utf8(html));
    EXPECT_EQ(count_of(html, "<script"), 0u);
    EXPECT_EQ(count_of(html, "onclick="), 1u);
    // The two replacement characters stand for bytes that were not valid UTF-8, and the markup
    // around them has to survive as visible text. The same string is then looked for in the page
    // title, a finding, the transcript and a figure card.
    const std::string escaped =
        "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; it&#39;s &amp; \ufffd\ufffd end";
    EXPECT_THAT(html, HasSubstr("<title>Ondrel Report \u2014 " + escaped + "</title>"));
    EXPECT_THAT(html, HasSubstr("<strong>" + escaped + "</strong><br><small>" + escaped));
    EXPECT_THAT(html, HasSubstr("<pre>" + escaped + "</pre>"));
    EXPECT_THAT(html, HasSubstr("<div class=\"val\">" + escaped + "</div>"));
}

}  // namespace
}  // namespace ondrel::exports
