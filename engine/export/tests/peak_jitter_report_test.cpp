// A TCP capture over a lossy path: the jitter bursts while segments are
// retransmitted and settles by the end, so the stream's final estimate is far
// below what the telemetry saw. The reports print the peak.
#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ondrel/capture/capture_import.hpp>
#include <ondrel/export/html_report.hpp>
#include <ondrel/export/markdown_report.hpp>

namespace ondrel::exports {
namespace {

TEST(PeakJitterReport, LossyCaptureReportsTheTelemetryPeak) {
    auto session =
        capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-lossy.pcap");
    ASSERT_TRUE(session) << session.error();
    double telemetry_peak = 0.0;
    for (const auto& point : session->telemetry)
        telemetry_peak = std::max(telemetry_peak, point.jitter_ms);
    ASSERT_EQ(session->rtp_metrics.size(), 1u);
    const double last_estimate = session->rtp_metrics[0].jitter_ms;
    ASSERT_GT(telemetry_peak, last_estimate + 1.0);

    const std::string peak = fmt::format("{:.1f}", telemetry_peak);
    const std::string markdown = render_markdown_report(*session, nullptr);
    EXPECT_NE(markdown.find("peak jitter " + peak + " ms"), std::string::npos) << markdown;
    const std::string html = render_html_report(*session, nullptr);
    EXPECT_NE(html.find("% \u00b7 " + peak + " ms"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::exports
