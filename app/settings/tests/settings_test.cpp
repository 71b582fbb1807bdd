/*
 * Checks the rules that settings values must meet after sanitize and add_recent_source have run.
 * The first test feeds sanitize a table of raw values and compares the limited results. The others
 * build a recent-sources list in a fresh Settings, where position carries meaning: the front is
 * the newest entry and the back is the next to be dropped. Each test owns its Settings, so they
 * can run in any order.
 */
#include "ondrel/settings/settings.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::settings {
namespace {

using model::Transport;

TEST(Sanitize, BringsLimitedValuesIntoRange) {
    struct Case {
        std::uint16_t duration;
        std::uint32_t timeout;
        std::string language;
        std::uint16_t want_duration;
        std::uint32_t want_timeout;
        std::string want_language;
    };
    // Rows cover both sides of each limit: duration is held to 1..30 and timeout to 1000..15000,
    // so 45 becomes 30 and 999 becomes 1000. The ideographic space counts as blank, while a lone
    // 0xff byte, which is not valid UTF-8, must pass through unchanged.
    const std::vector<Case> cases = {
        {0, 999, "   ", 1, 1000, "en"},
        {1, 1000, "", 1, 1000, "en"},
        {30, 15000, "de", 30, 15000, "de"},
        {45, 20000, " de ", 30, 15000, " de "},  // a code that is not blank stays as it is
        {100, 60000, "\u3000\t", 30, 15000, "en"},
        {65535, 4294967295u, "zh-CN", 30, 15000, "zh-CN"},
        {4, 500, "\xff", 4, 1000, "\xff"},
    };
    for (const auto& c : cases) {
        Settings s;
        s.probe_duration_secs = c.duration;
        s.connect_timeout_ms = c.timeout;
        s.language_code = c.language;
        // Gives sanitize a list it must not shorten or empty while it corrects the other fields.
        s.saved_cameras.resize(3);
        sanitize(s);
        EXPECT_EQ(s.probe_duration_secs, c.want_duration) << c.duration;
        EXPECT_EQ(s.connect_timeout_ms, c.want_timeout) << c.timeout;
        EXPECT_EQ(s.language_code, c.want_language) << c.language;
        EXPECT_EQ(s.saved_cameras.size(), 3u);
    }
}

// Keeps list order, so comparing the result checks position as well as content.
std::vector<std::string> targets(const Settings& s) {
    std::vector<std::string> out;
    for (const auto& entry : s.recent_sources) out.push_back(entry.target);
    return out;
}

TEST(RecentSources, NewestFirstUniqueAndAtMostEight) {
    Settings s;
    for (int i = 1; i <= 9; ++i) {
        add_recent_source(s, SourceKind::LiveUrl, "label", "rtsp://cam" + std::to_string(i),
                          Transport::Tcp);
    }
    ASSERT_EQ(s.recent_sources.size(), 8u);
    EXPECT_EQ(s.recent_sources.front().target, "rtsp://cam9");
    EXPECT_EQ(s.recent_sources.back().target, "rtsp://cam2");  // the oldest was dropped

    // Recording an existing target again moves it to the front with the new values.
    add_recent_source(s, SourceKind::PcapFile, "again", "rtsp://cam5", Transport::Udp);
    // The old cam5 entry is replaced, not duplicated, so the count stays at eight and cam2 is not
    // pushed out.
    ASSERT_EQ(s.recent_sources.size(), 8u);
    EXPECT_EQ(s.recent_sources.front(),
              (RecentSource{SourceKind::PcapFile, "again", "rtsp://cam5", Transport::Udp}));
    EXPECT_EQ(targets(s), (std::vector<std::string>{"rtsp://cam5", "rtsp://cam9", "rtsp://cam8",
                                                    "rtsp://cam7", "rtsp://cam6", "rtsp://cam4",
                                                    "rtsp://cam3", "rtsp://cam2"}));
}

TEST(RecentSources, TargetsCompareByteForByteAndBlankOnesAreIgnored) {
    Settings s;
    add_recent_source(s, SourceKind::PcapFile, "a.pcap", "/tmp/a.pcap", Transport::AutoDual);
    add_recent_source(s, SourceKind::PcapFile, "A.pcap", "/tmp/A.pcap", Transport::AutoDual);
    add_recent_source(s, SourceKind::PcapFile, "a.pcap", " /tmp/a.pcap", Transport::AutoDual);
    // The leading space survives and makes the third target distinct: blankness is tested, but the
    // stored text is not trimmed.
    EXPECT_EQ(targets(s), (std::vector<std::string>{" /tmp/a.pcap", "/tmp/A.pcap", "/tmp/a.pcap"}));

    const auto before = s;
    for (const char* blank : {"", "   ", "\t\n", "\u00a0"}) {
        add_recent_source(s, SourceKind::LiveUrl, "blank", blank, Transport::Tcp);
    }
    EXPECT_EQ(s, before);
}

TEST(RecentSources, ALongListFromAFileIsCutByTheNextAddition) {
    Settings s;
    for (int i = 0; i < 12; ++i) {
        // Pushing directly bypasses the limit in add_recent_source, leaving twelve entries.
        s.recent_sources.push_back(
            {SourceKind::SessionFile, "f", "/f" + std::to_string(i), Transport::Tcp});
    }
    add_recent_source(s, SourceKind::LiveUrl, "new", "rtsp://new", Transport::Udp);
    ASSERT_EQ(s.recent_sources.size(), 8u);
    EXPECT_EQ(s.recent_sources[0].target, "rtsp://new");
    // The new entry takes one of the eight places, so /f0 to /f6 remain and /f7 to /f11 are cut
    // from the back.
    EXPECT_EQ(s.recent_sources[7].target, "/f6");
}

}  // namespace
}  // namespace ondrel::settings
