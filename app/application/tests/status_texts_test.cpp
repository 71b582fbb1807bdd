#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ondrel/application/status_texts.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/context.hpp"

namespace ondrel::application {
namespace {

model::StreamSession capture_session(std::string transport) {
    model::StreamSession session;
    session.source.value = model::ProbeSource::PacketCapture{"cam.pcap", "pcap", 0};
    session.transport_used = std::move(transport);
    return session;
}

TEST(StatusTexts, LeftText) {
    gui::Context ctx;
    const model::StreamSession idle = model::StreamSession::empty();
    const auto job = [](float fraction) {
        return std::optional<JobProgress>(JobProgress{"Capturing", 10, fraction, {}});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        model::StreamSession session;
        std::optional<JobProgress> progress;
        std::uint64_t live;
        const char* text;
    } cases[] = {
        {idle, std::nullopt, 0, "Live Camera Monitor"},
        {idle, std::nullopt, 2, "2 LIVE \u00b7 Live Camera Monitor"},
        {capture_session("TCP "), std::nullopt, 0, "cam.pcap \u00b7 TCP "},
        {capture_session(" \t"), std::nullopt, 0, "cam.pcap"},
        {capture_session("UDP"), std::nullopt, 1, "1 LIVE \u00b7 cam.pcap"},
        // A running job hides everything else.
        {capture_session("UDP"), job(0.05f), 3, "Capturing (5%)"},
        {idle, job(0.25f), 0, "Capturing (25%)"},
        {idle, job(0.625f), 0, "Capturing (62.5%)"},
        // A percentage at the tenth, not the noise of 32-bit arithmetic.
        {idle, job(0.15f), 0, "Capturing (15%)"},
        {idle, job(0.3f), 0, "Capturing (30%)"},
        {idle, job(0.12345f), 0, "Capturing (12.3%)"},
        {idle, job(1.7f), 0, "Capturing (100%)"},
        {idle, job(-0.2f), 0, "Capturing (0%)"},
        {idle, job(nan), 0, "Capturing (0%)"},
        {idle, job(inf), 0, "Capturing (0%)"},
        {idle, job(-inf), 0, "Capturing (0%)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status_line_text(ctx, c.session, c.progress, c.live), c.text);
    }
}

TEST(StatusTexts, RightTextAndTitle) {
    gui::Context ctx;
    model::StreamSession loaded = capture_session("");
    loaded.rtp_metrics.resize(2);
    loaded.rtp_metrics[0].packet_count = 1200;
    loaded.rtp_metrics[0].bitrate_kbps = 2110.6843212473705;
    loaded.rtp_metrics[0].jitter_ms = 3.25;
    loaded.rtp_metrics[1].packet_count = 34;
    loaded.rtp_metrics[1].jitter_ms = 0.05;
    const model::StreamSession idle = model::StreamSession::empty();
    EXPECT_EQ(live_summary_text(ctx, idle, 0), "0 RTP \u00b7 0 kbps \u00b7 0.0 ms jitter");
    EXPECT_EQ(live_summary_text(ctx, idle, 2), "2 live monitor stream(s)");
    EXPECT_EQ(live_summary_text(ctx, loaded, 2), "1234 RTP \u00b7 2111 kbps \u00b7 3.2 ms jitter");
    loaded.rtp_metrics[0].bitrate_kbps = 96.43;
    EXPECT_EQ(live_summary_text(ctx, loaded, 0), "1234 RTP \u00b7 96.4 kbps \u00b7 3.2 ms jitter");

    EXPECT_EQ(current_source_title(ctx, idle.source), "Live Camera Monitor");
    EXPECT_EQ(current_source_title(ctx, loaded.source), "cam.pcap");
}

TEST(StatusTexts, LanguageCodes) {
    using ecomp::LanguageId;
    const std::pair<const char*, LanguageId> cases[] = {
        {"zh", LanguageId::ChineseSimplified},
        {"ZH-cn", LanguageId::ChineseSimplified},
        {"zh-Hans", LanguageId::ChineseSimplified},
        {"zh-TW", LanguageId::ChineseTraditional},
        {"zh-hk", LanguageId::ChineseTraditional},
        {" ZH-Hant\u3000", LanguageId::ChineseTraditional},
        {"ja", LanguageId::Japanese},
        {"JP", LanguageId::Japanese},
        {"ko", LanguageId::Korean},
        {"kr", LanguageId::Korean},
        {"\tde ", LanguageId::German},
        {"fr", LanguageId::French},
        {"es", LanguageId::Spanish},
        {"pt", LanguageId::Portuguese},
        {"PT-BR", LanguageId::Portuguese},
        {"ru", LanguageId::Russian},
        {"en", LanguageId::English},
        {"en-US", LanguageId::English},
        {"zh_CN", LanguageId::English},
        {"", LanguageId::English},
        {"d e", LanguageId::English},
        {"10", LanguageId::English},
    };
    for (const auto& [code, language] : cases) {
        EXPECT_EQ(parse_language_code(code), language) << code;
    }
}

}  // namespace
}  // namespace ondrel::application
