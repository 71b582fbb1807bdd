/*
 * Checks the functions that turn a session into what the overview page shows: tile texts and
 * tones, colours, column widths and the request behind the watch button. They are called directly,
 * without drawing anything. Most of the tests are tables: each row sets a few fields on an empty
 * session or passes one input, and compares the whole result. SCOPED_TRACE names the row that
 * failed. Texts are compared exactly, so rounding, separators and the dash for a missing value are
 * part of what is tested.
 */
#include "ondrel/overview/overview_model.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::overview {
namespace {

using ecomp::Tone;

// The language is fixed here, so the expected strings do not depend on any setting of the machine
// that runs the tests.
ecomp::CatalogRef english() {
    return {i18n::product_catalog_entries(), i18n::product_catalog_translations(),
            ecomp::LanguageId::English};
}

TEST(OverviewModel, ExampleTraceTiles) {
    const model::StreamSession s = diagnosis::build_example_session();
    // The detail is taken from the tile itself, so this comparison pins the value, the badge and
    // the tone; the VideoTile table covers the detail.
    EXPECT_EQ(video_tile(s),
              (KpiTile{"1920×1080", s.video_spec.codec, Tone::Accent, video_tile(s).detail}));
    EXPECT_EQ(startup_tile(s, english()).value, "142 ms");
    EXPECT_EQ(startup_tile(s, english()).tone, Tone::Success);
    const KpiTile rtp = rtp_tile(s, english());
    // The share is lost / (received + lost), so 6 lost at 0.97% corresponds to roughly 618 packets
    // expected.
    EXPECT_EQ(rtp.value, "0.97%");
    EXPECT_EQ(rtp.badge, "6 lost");
    EXPECT_EQ(rtp.tone, Tone::Danger);
    const KpiTile transport = transport_tile(s, english());
    EXPECT_EQ(transport.value, "TCP");
    // In the example TCP worked and UDP did not, which is a warning and not an error because one
    // path still delivers.
    EXPECT_EQ(transport.badge, "UDP Blocked");
    EXPECT_EQ(transport.tone, Tone::Warning);
    EXPECT_EQ(transport.detail,
              fmt::format("TCP: {} pkts · UDP: {} pkts", s.dual_transport->tcp_rtp_packets,
                          s.dual_transport->udp_rtp_packets));
}

// The value falls back in steps: the picture size, then the codec, then a dash. The badge is the
// codec, or "VIDEO" when that is empty or "unknown".
TEST(OverviewModel, VideoTile) {
    struct Case {
        std::string_view name;
        std::string codec;
        // A size needs both numbers: the "nothing known" row has a height of 720 but no width, and
        // its value is still a dash.
        std::optional<std::uint32_t> width, height;
        std::optional<std::string> profile, chroma;
        // Shown with one decimal, so 29.97 reads "30.0"; a missing rate keeps its unit and reads
        // "— fps".
        std::optional<double> fps;
        KpiTile expected;
    };
    const Case cases[] = {
        {"everything",
         "H264",
         1280,
         720,
         "High",
         "4:2:0",
         25.0,
         {"1280×720", "H264", Tone::Accent, "High · 25.0 fps · 4:2:0"}},
        {"codec only",
         "H265",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         29.97,
         {"H265", "H265", Tone::Accent, "— · 30.0 fps · —"}},
        {"nothing known",
         "",
         std::nullopt,
         720,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"—", "VIDEO", Tone::Accent, "— · — fps · —"}},
        // A capture without media names its codec "unknown": said once, not twice.
        {"unknown codec",
         "unknown",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"—", "VIDEO", Tone::Accent, "— · — fps · —"}},
        {"unknown codec, known size",
         "unknown",
         640,
         480,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"640×480", "VIDEO", Tone::Accent, "— · — fps · —"}},
        // 0.25 is exact in binary, so ties go to even.
        {"fps tie",
         "H264",
         std::nullopt,
         std::nullopt,
         "Main",
         std::nullopt,
         12.25,
         {"H264", "H264", Tone::Accent, "Main · 12.2 fps · —"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh empty session for each row, so no field set by an earlier row can leak into the
        // next.
        model::StreamSession s = model::StreamSession::empty();
        s.video_spec.codec = c.codec;
        s.video_spec.width = c.width;
        s.video_spec.height = c.height;
        s.video_spec.profile = c.profile;
        s.video_spec.chroma_format = c.chroma;
        s.video_spec.fps_estimate = c.fps;
        EXPECT_EQ(video_tile(s), c.expected);
    }
}

// The tone depends on the time to the first IDR: success up to and including 400 ms, a warning
// above it, and danger when no IDR came at all.
TEST(OverviewModel, StartupTile) {
    struct Case {
        std::string_view name;
        // Times drop a trailing zero decimal and lose the decimal altogether when large: 400.0
        // reads "400 ms", 400.1 reads "400.1 ms" and 1234.5678 reads "1235 ms".
        std::optional<double> idr, rtp, gop_ms;
        // The frame count decides whether a GOP is shown. With 25 frames and no duration it reads
        // "25f (0.00s)"; with a duration of 1000 ms and no count it is a dash.
        std::optional<std::uint64_t> gop_frames;
        KpiTile expected;
    };
    // The "plain float" row also covers seconds: 1005 ms becomes 1.005, which binary stores
    // slightly below that value, so two decimals give "1.00" and not "1.01".
    const Case cases[] = {
        {"at the limit",
         400.0,
         88.5,
         2000.0,
         50,
         {"400 ms", "IDR", Tone::Success, "RTP 88.5 ms · GOP 50f (2.00s)"}},
        {"just above",
         400.1,
         std::nullopt,
         std::nullopt,
         25,
         {"400.1 ms", "IDR", Tone::Warning, "RTP — · GOP 25f (0.00s)"}},
        {"no IDR",
         std::nullopt,
         12.0,
         1000.0,
         std::nullopt,
         {"No IDR", "IDR", Tone::Danger, "RTP 12 ms · GOP —"}},
        {"plain float",
         0.1,
         0.0,
         1005.0,
         30,
         {"0.1 ms", "IDR", Tone::Success, "RTP 0 ms · GOP 30f (1.00s)"}},
        // Times at the tenth of a millisecond a capture clock gives, never the
        // binary noise of the sum that made them.
        {"measured",
         75.10500000000002,
         8.750599,
         2000.0,
         50,
         {"75.1 ms", "IDR", Tone::Success, "RTP 8.8 ms · GOP 50f (2.00s)"}},
        {"a second and more",
         1234.5678,
         378.6,
         std::nullopt,
         std::nullopt,
         {"1235 ms", "IDR", Tone::Warning, "RTP 378.6 ms · GOP —"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::StreamSession s = model::StreamSession::empty();
        s.video_spec.time_to_first_idr_ms = c.idr;
        s.video_spec.time_to_first_rtp_ms = c.rtp;
        s.video_spec.gop_ms = c.gop_ms;
        s.video_spec.gop_frames = c.gop_frames;
        EXPECT_EQ(startup_tile(s, english()), c.expected);
    }
}

// One lost packet is enough for the danger tone, however small the share: 1 / (999 + 1) is only
// 0.10%.
TEST(OverviewModel, RtpTileCountsLossInTheBadgeTone) {
    struct Case {
        std::string_view name;
        // `packets` counts those received, without the lost ones. With 0 received and 3 lost the
        // share is 3 / (0 + 3), hence "100.00%" and no division by zero.
        std::uint64_t packets, lost;
        // Jitter keeps one decimal and ties go to even, so 2.25 reads "2.2" and 3.25 reads "3.2".
        // The bitrate reads "0", "96.4" or "2111": no trailing zero, and no decimal for a large
        // number.
        double jitter, kbps;
        KpiTile expected;
    };
    const Case cases[] = {
        // Nothing arrived: the loss is not known, and nothing is a success.
        {"no packet", 0, 0, 0.0, 0.0, {"—", "— lost", Tone::Neutral, "0 pkts · 0.0 ms · 0 kbps"}},
        {"lost only",
         0,
         3,
         0.0,
         0.0,
         {"100.00%", "3 lost", Tone::Danger, "0 pkts · 0.0 ms · 0 kbps"}},
        {"clean",
         400,
         0,
         2.25,
         96.43,
         {"0.00%", "0 lost", Tone::Success, "400 pkts · 2.2 ms · 96.4 kbps"}},
        {"one lost",
         999,
         1,
         3.25,
         2110.6843212473705,
         {"0.10%", "1 lost", Tone::Danger, "999 pkts · 3.2 ms · 2111 kbps"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::StreamSession s = model::StreamSession::empty();
        // With both counts at 0 no metrics entry is added, so the "no packet" row tests a session
        // without any RTP stream, not a stream whose counters are zero.
        if (c.packets > 0 || c.lost > 0) {
            model::RtpStreamMetrics m;
            m.packet_count = c.packets;
            m.lost_packets = c.lost;
            m.jitter_ms = c.jitter;
            m.bitrate_kbps = c.kbps;
            s.rtp_metrics.push_back(m);
        }
        EXPECT_EQ(rtp_tile(s, english()), c.expected);
    }
}

// Two sources feed this tile: the comparison of both transports where one exists, otherwise the
// transport text of the session.
TEST(OverviewModel, TransportTile) {
    struct Case {
        std::string_view name;
        // Matched without regard to case. When the text names both, as in "udp then tcp", TCP is
        // shown; text that is no Transport header at all gives a dash.
        std::string used;
        std::optional<std::pair<bool, bool>> legs;  // tcp ok, udp ok
        KpiTile expected;
    };
    // In the rows with legs, TCP is named whenever it worked, even if UDP worked too. A working
    // UDP leg gives "OK" with or without TCP, and when both failed the detail also drops its
    // "pkts".
    const Case cases[] = {
        {"udp any case",
         "rtp/avp/Udp;unicast",
         std::nullopt,
         {"UDP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"both named", "udp then tcp", std::nullopt, {"TCP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        // A Transport header without a lower transport is UDP, the default.
        {"no lower transport",
         "RTP/AVP;unicast;client_port=5000-5001;server_port=6970-6971",
         std::nullopt,
         {"UDP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"secure profile",
         "RTP/SAVP;unicast",
         std::nullopt,
         {"UDP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"udp named",
         "RTP/AVP/UDP;unicast",
         std::nullopt,
         {"UDP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"tcp named",
         "rtp/avp/tcp;unicast;interleaved=0-1",
         std::nullopt,
         {"TCP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        // Only the lower-transport token counts, not a parameter that spells tcp.
        {"tcp in a parameter",
         "RTP/AVP;unicast;destination=tcp-relay.example",
         std::nullopt,
         {"UDP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"probe's own text",
         "RTP/AVP/TCP (interleaved)",
         std::nullopt,
         {"TCP", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"no header",
         "Legacy v1 .odsession",
         std::nullopt,
         {"—", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"empty", "", std::nullopt, {"—", "RTSP", Tone::Accent, "2 RTSP msgs"}},
        {"both legs",
         "",
         std::pair{true, true},
         {"TCP", "OK", Tone::Success, "TCP: 40 pkts · UDP: 7 pkts"}},
        {"tcp only",
         "",
         std::pair{true, false},
         {"TCP", "UDP Blocked", Tone::Warning, "TCP: 40 pkts · UDP: 7 pkts"}},
        {"udp only",
         "",
         std::pair{false, true},
         {"UDP", "OK", Tone::Success, "TCP: 40 pkts · UDP: 7 pkts"}},
        {"neither", "", std::pair{false, false}, {"NONE", "ERR", Tone::Danger, "TCP: 40 · UDP: 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::StreamSession s = model::StreamSession::empty();
        s.transport_used = c.used;
        // Two blank messages are enough, as the detail here only counts them: "2 RTSP msgs".
        s.messages.resize(2);
        // Rows without legs leave the summary unset, which sends the tile to the transport text.
        if (c.legs) {
            model::DualTransportSummary d;
            d.tcp_ok = c.legs->first;
            d.udp_ok = c.legs->second;
            // Different counts for the two legs, so that a swap of TCP and UDP in the detail would
            // show.
            d.tcp_rtp_packets = 40;
            d.udp_rtp_packets = 7;
            s.dual_transport = d;
        }
        EXPECT_EQ(transport_tile(s, english()), c.expected);
    }
}

// The verdict and the findings share their tones except for Info, which is accented in the verdict
// but neutral in the list.
TEST(OverviewModel, VerdictAndFindingTones) {
    const auto dark = ecomp::ThemeTokens::dark_preset();
    const auto light = ecomp::ThemeTokens::light_preset();
    const auto pd = analysis::analysis_palette(true);
    const auto pl = analysis::analysis_palette(false);
    struct Case {
        model::Severity severity;
        Tone verdict;
        Tone finding;
        // Info takes its colour from the theme's accent; the other severities take theirs from the
        // analysis palette. Both themes are checked because each has its own tokens and palette.
        gui::Color32 dark_colour, light_colour;
    };
    const Case cases[] = {
        {model::Severity::Error, Tone::Danger, Tone::Danger, pd.red, pl.red},
        {model::Severity::Warning, Tone::Warning, Tone::Warning, pd.amber, pl.amber},
        {model::Severity::Info, Tone::Accent, Tone::Neutral, dark.accent, light.accent},
        {model::Severity::Ok, Tone::Success, Tone::Success, pd.emerald, pl.emerald},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.severity));
        EXPECT_EQ(verdict_tone(c.severity), c.verdict);
        EXPECT_EQ(finding_tone(c.severity), c.finding);
        EXPECT_EQ(verdict_color(c.severity, dark, pd), c.dark_colour);
        EXPECT_EQ(verdict_color(c.severity, light, pl), c.light_colour);
    }
    // The table compares against the palette's own entries and would pass with any colours in
    // them; this line ties one of them to a literal value.
    EXPECT_EQ(pd.red, gui::Color32::from_rgb(0xF8, 0x71, 0x71));
    EXPECT_EQ(boundary_name(model::Boundary::Healthy), "HEALTHY");
    EXPECT_EQ(boundary_name(model::Boundary::Inconclusive), "INCONCLUSIVE");
    // A value outside the named boundaries is shown as its number instead of an empty badge.
    EXPECT_EQ(boundary_name(static_cast<model::Boundary>(42)), "42");
}

// Widths below 640 are treated as 640, so the first three rows agree. The 12 point gap leaves 628:
// the ladder would get 0.42 * 628 = 263.8 and is raised to 280, the chart takes the other 348, and
// the bottom columns get 314 each. A tile would be (640 - 30) / 4 = 152.5 and is raised to 160.
TEST(OverviewModel, PageGeometry) {
    struct Case {
        float w;
        PageGeometry expected;
    };
    // The last row spells out 0.42F * 988.0F in float, since the comparison is exact and a rounded
    // decimal could differ in the last bit.
    const Case cases[] = {
        {0.0F, {160.0F, 280.0F, 348.0F, 314.0F}},
        {500.0F, {160.0F, 280.0F, 348.0F, 314.0F}},
        {640.0F, {160.0F, 280.0F, 348.0F, 314.0F}},
        {1000.0F, {242.5F, 0.42F * 988.0F, 988.0F - 0.42F * 988.0F, 494.0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(page_geometry(c.w), c.expected);
    }
    // The ladder column leaves 280 only once 0.42·U passes it.
    EXPECT_EQ(page_geometry(678.0F).ladder_column, 280.0F);
    // At 678 the share is 0.42 * 666 = 279.7, still under the minimum; at 680 it is 0.42 * 668 =
    // 280.6.
    EXPECT_GT(page_geometry(680.0F).ladder_column, 280.0F);
    // An unbounded width must come through as infinity, because show_overview_kpis tests for it
    // and then leaves the tile width unset.
    EXPECT_EQ(page_geometry(std::numeric_limits<float>::infinity()).kpi_tile,
              std::numeric_limits<float>::infinity());
}

TEST(OverviewModel, VerdictStripe) {
    const gui::Rect box{{10.0F, 20.0F}, {600.0F, 120.0F}};
    // The stripe starts 1 inside the left edge, is 4 wide, and stays 6 clear of the top and
    // bottom: x 11 to 15, y 26 to 114.
    EXPECT_EQ(verdict_stripe(box), (gui::Rect{{11.0F, 26.0F}, {15.0F, 114.0F}}));
    const gui::Rect flat{{0.0F, 0.0F}, {100.0F, 10.0F}};
    // A box 10 high minus 6 at both ends would give -2, so the height is held at 8.
    EXPECT_EQ(verdict_stripe(flat).height(), 8.0F);
}

TEST(OverviewModel, RecipeChoiceAndFindingsScroll) {
    // An index past the end falls back to the last recipe, so a stored choice stays usable when
    // the list gets shorter. An empty list has no choice to show.
    EXPECT_EQ(shown_recipe(3, 9), 2U);
    EXPECT_EQ(shown_recipe(3, 0), 0U);
    EXPECT_EQ(shown_recipe(0, 0), std::nullopt);
    // The largest 64-bit index must clamp as well, without wrapping round to a small one.
    EXPECT_EQ(shown_recipe(5, std::numeric_limits<std::uint64_t>::max()), 4U);
    // The list gets the card height less 62, so 280 gives 218. For 100 that would be 38, and the
    // minimum of 120 applies.
    EXPECT_EQ(findings_scroll_height(280.0F), 218.0F);
    EXPECT_EQ(findings_scroll_height(100.0F), 120.0F);

    exports::ClientRecipe r{"Play", "gst-launch-1.0 rtspsrc location=x ! fakesink", "",
                            "GStreamer"};
    // The label is built from the recipe's last field plus "command", while the copied text is the
    // command itself, unchanged.
    EXPECT_EQ(copy_command(r), (application::actions::CopyText{"GStreamer command", r.command}));
}

// The colour depends on UDP first: if it worked, the text stays muted whatever TCP did. Only when
// UDP failed does TCP choose between the two colours passed in.
TEST(OverviewModel, RecommendationColour) {
    const auto t = ecomp::ThemeTokens::dark_preset();
    const gui::Color32 ok = gui::Color32::from_rgb(1, 2, 3);
    const gui::Color32 bad = gui::Color32::from_rgb(4, 5, 6);
    model::DualTransportSummary d;
    for (const bool tcp : {false, true}) {
        d.tcp_ok = tcp;
        d.udp_ok = true;
        EXPECT_EQ(recommendation_color(d, t, ok, bad), t.text_muted);
    }
    d.udp_ok = false;
    d.tcp_ok = true;
    EXPECT_EQ(recommendation_color(d, t, ok, bad), ok);
    d.tcp_ok = false;
    EXPECT_EQ(recommendation_color(d, t, ok, bad), bad);
}

// The kind of source decides whether a request is offered. The address and transport come from the
// live probe, the user name and password from the form in the draft.
TEST(OverviewModel, WatchOnlyForALiveProbeWithTheFormCredentials) {
    application::ViewState draft;
    model::StreamSession s = model::StreamSession::empty();
    s.source = model::ProbeSource::PacketCapture{"cam.pcap", "pcap", 10};
    EXPECT_EQ(watch_request(s, draft), std::nullopt);
    // The path looks like an RTSP address on purpose: a session file must not be taken for a live
    // source because of its text.
    s.source = model::ProbeSource::SessionFile{"rtsp://cam/x.odsession"};
    EXPECT_EQ(watch_request(s, draft), std::nullopt);
    s.source = model::ProbeSource::LiveRtsp{"rtsp://cam:554/live", model::Transport::Udp, "", {}};
    // An empty form still yields a request, with blank credentials, since a camera may need none.
    const auto empty_form = watch_request(s, draft);
    ASSERT_TRUE(empty_form);
    EXPECT_EQ(*empty_form,
              (application::AddCameraRequest{"", "rtsp://cam:554/live", "", "", std::nullopt, true,
                                             model::Transport::Udp}));
    draft.probe_username = "admin";
    // The spaces at both ends must survive, as they can be part of a password; trimming would
    // break the login.
    draft.probe_password = " s3cret ";
    const auto filled = watch_request(s, draft);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->username, "admin");
    EXPECT_EQ(filled->password, " s3cret ");
}

}  // namespace
}  // namespace ondrel::overview
