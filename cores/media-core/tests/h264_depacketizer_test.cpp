/*
 * Checks how the H.264 depacketiser turns RTP payloads into events, and which state it carries
 * between packets. That state is the registered payload types, the flags for a seen SPS and PPS,
 * and the open FU-A fragment of each SSRC. A depacketiser has to be configured with a track before
 * push returns anything, and finish then reports the fragments without an end. Tests that look at
 * one payload use a new depacketiser each time, while sequence tests reuse one on purpose, so the
 * order of their pushes matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/media/h264_depacketizer.hpp>

#include "rtp_test_support.hpp"

namespace ondrel::media {
namespace {

using testing::Bytes;
using testing::observation;

// kind and detail of each event, the parts that differ between cases.
std::vector<std::pair<std::string, std::optional<std::string>>> kinds(
    const std::vector<NalEvent>& events) {
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    for (const auto& e : events) out.emplace_back(e.kind, e.detail);
    return out;
}

// With with_sets the track carries both parameter sets from the SDP, so a first video frame gets
// no note about missing sets.
H264Depacketizer configured(bool with_sets = false) {
    H264Depacketizer dp;
    auto track = testing::video_track("H264", 96);
    if (with_sets) {
        track.sps_b64 = "Z0I=";
        track.pps_b64 = "aM4=";
    }
    configure(dp, {track});
    return dp;
}

using Kinds = std::vector<std::pair<std::string, std::optional<std::string>>>;
const std::optional<std::string> none;

TEST(H264Depacketizer, ClassifiesPayloads) {
    struct Case {
        const char* name;
        Bytes payload;
        Kinds expected;
    };
    // The low five bits of the first byte are the type and the top bit must be zero: 0x65 is type
    // 5, and 0x85 is the same type with the forbidden bit set. 0x18 is type 24, a STAP-A, whose
    // units each follow a two-byte size. 0x7C is type 28, an FU-A, whose second byte holds start
    // 0x80, end 0x40 and the inner type, so 0xC5 claims both start and end of type 5. Units read
    // before a bad STAP-A size keep their events: in the 0, 9 case one byte is left for nine.
    const Case cases[] = {
        {"empty", {}, {{"empty-payload", "malformed RTP payload"}}},
        {"non-idr before sets", {0x41, 0x9A}, {{"non-idr", "first video frame before SPS/PPS"}}},
        {"idr before sets", {0x65, 0x88}, {{"idr", "IDR without SPS/PPS before it"}}},
        {"sei", {0x06, 0x05}, {{"sei", none}}},
        {"aud", {0x09, 0xF0}, {{"aud", none}}},
        {"type 3 is other", {0x03}, {{"other", none}}},
        {"type 12 is other", {0x0C}, {{"other", none}}},
        {"forbidden bit", {0x85, 0x00}, {{"invalid-nal-header", "invalid H264 NAL header"}}},
        {"STAP-A sps pps idr, exact fit",
         {0x18, 0, 2, 0x67, 0x42, 0, 2, 0x68, 0xCE, 0, 2, 0x65, 0x88},
         {{"stap-a-sps", none}, {"stap-a-pps", none}, {"stap-a-idr", none}}},
        {"STAP-A second size past end",
         {0x18, 0, 2, 0x67, 0x42, 0, 9, 0x68},
         {{"stap-a-sps", none}, {"bad-stap-a", "suspicious H264 STAP-A packet"}}},
        {"STAP-A zero size", {0x18, 0, 0, 0x67}, {{"bad-stap-a", "suspicious H264 STAP-A packet"}}},
        {"STAP-A header alone", {0x18}, {}},
        {"STAP-A trailing byte", {0x18, 0}, {{"bad-stap-a", "suspicious H264 STAP-A packet"}}},
        {"STAP-A unit with forbidden bit",
         {0x18, 0, 1, 0xE7, 0, 1, 0x68},
         {{"invalid-nal-header", "invalid H264 NAL header"}, {"stap-a-pps", none}}},
        {"FU-A too short", {0x7C}, {{"bad-fu-a", "H264 FU-A fragment incomplete"}}},
        {"FU-A start and end", {0x7C, 0xC5, 1}, {{"broken-fu-a", "H264 broken FU-A fragment"}}},
        {"FU-A inner type 0", {0x7C, 0x80, 1}, {{"broken-fu-a", "H264 broken FU-A fragment"}}},
        {"FU-A inner type 24", {0x7C, 0x18, 1}, {{"broken-fu-a", "H264 broken FU-A fragment"}}},
        {"FU-A end without start",
         {0x7C, 0x45, 1},
         {{"missing-fu-a-start", "H264 FU-A missing start fragment"}, {"fu-a-end", none}}},
        {"FU-A middle without start",
         {0x7C, 0x05, 1},
         {{"missing-fu-a-start", "H264 FU-A missing start fragment"}}},
        {"FU-A start with forbidden indicator",
         {0xFC, 0x85, 1},
         {{"invalid-nal-header", "invalid H264 NAL header"}, {"fu-a-start", none}}},
        {"type 0",
         {0x00, 1},
         {{"unsupported-0", "unsupported H264 packetization in current analyzer"}}},
        {"STAP-B",
         {0x19, 1},
         {{"unsupported-25", "unsupported H264 packetization in current analyzer"}}},
        {"FU-B",
         {0x1D, 1},
         {{"unsupported-29", "unsupported H264 packetization in current analyzer"}}},
        {"type 31",
         {0x1F},
         {{"unsupported-31", "unsupported H264 packetization in current analyzer"}}},
    };
    for (const auto& c : cases) {
        // Parameter-set flags and open fragments would carry over into the next case, so each one
        // starts from a new depacketiser.
        auto dp = configured();
        const auto obs = observation("rtp-7");
        auto events = push(dp, obs, c.payload);
        EXPECT_EQ(kinds(events), c.expected) << c.name;
        testing::expect_stamped(events, "h264", obs, c.name);
    }
}

TEST(H264Depacketizer, SummariesAreExact) {
    // One depacketiser serves all the calls below, so the FU-A lines depend on their order.
    auto dp = configured();
    auto summary = [&](Bytes payload) {
        auto events = push(dp, observation("rtp-1"), payload);
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.summary);
        return out;
    };
    EXPECT_THAT(summary({}), ::testing::ElementsAre("H264 RTP payload is empty"));
    EXPECT_THAT(summary({0x65}), ::testing::ElementsAre("H264 NALU type 5 (idr)"));
    EXPECT_THAT(summary({0x18, 0, 1, 0x67, 0, 5}),
                ::testing::ElementsAre("H264 NALU type 7 (sps)", "Invalid STAP-A NALU size"));
    EXPECT_THAT(
        summary({0x18, 0, 1, 0x68, 0}),
        ::testing::ElementsAre("H264 NALU type 8 (pps)", "STAP-A packet has trailing data"));
    EXPECT_THAT(summary({0x81}), ::testing::ElementsAre("forbidden_zero_bit is set"));
    EXPECT_THAT(summary({0x7C}), ::testing::ElementsAre("FU-A packet shorter than FU header"));
    EXPECT_THAT(summary({0x7C, 0xC1}),
                ::testing::ElementsAre("FU-A start and end bits are both set"));
    // 0x1E is inner type 30 with neither start nor end set; a fragment can carry only types 1 to
    // 23.
    EXPECT_THAT(summary({0x7C, 0x1E}),
                ::testing::ElementsAre("FU-A original NAL type 30 is invalid"));
    EXPECT_THAT(summary({0x7C, 0x81, 0}),
                ::testing::ElementsAre("H264 NALU type 1 (non-idr)", "Fragmented NALU start"));
    // The start just above opened a fragment for this SSRC, so a middle piece passes without an
    // event.
    EXPECT_THAT(summary({0x7C, 0x01}), ::testing::ElementsAre());
    EXPECT_THAT(summary({0x7C, 0x41}), ::testing::ElementsAre("Fragmented NALU end"));
    // The same bytes as two calls earlier now give an error, because the end in between closed the
    // fragment.
    EXPECT_THAT(summary({0x7C, 0x01}),
                ::testing::ElementsAre("FU-A continuation/end without start fragment"));
    EXPECT_THAT(summary({0x1A}),
                ::testing::ElementsAre("Unsupported H264 RTP packetization type 26"));
}

TEST(H264Depacketizer, FragmentSequenceAndParameterSetNotes) {
    auto dp = configured();
    // The top three bits of 0x7C, 0x60, joined with type 5 from 0x85 give 0x65, so a start
    // fragment is classified like a whole IDR and gets the same note.
    auto obs = observation("rtp-1");
    // The rebuilt header keeps NRI from the indicator and takes the inner type.
    EXPECT_EQ(kinds(push(dp, obs, Bytes{0x7C, 0x85, 0xB8})),
              (Kinds{{"idr", "IDR without SPS/PPS before it"}, {"fu-a-start", none}}));
    EXPECT_TRUE(push(dp, observation("rtp-2"), Bytes{0x7C, 0x05, 1}).empty());
    EXPECT_EQ(kinds(push(dp, observation("rtp-3"), Bytes{0x7C, 0x45, 1})),
              (Kinds{{"fu-a-end", none}}));
    // The end fragment removed the open entry, so nothing is left to report.
    EXPECT_TRUE(finish(dp).empty());

    // Both sets are needed before the note goes away, in band or from the SDP.
    push(dp, obs, Bytes{0x67, 0x42});
    // Only the SPS has arrived so far, which is not enough to drop the note.
    EXPECT_EQ(kinds(push(dp, obs, Bytes{0x65})), (Kinds{{"idr", "IDR without SPS/PPS before it"}}));
    push(dp, obs, Bytes{0x68, 0xCE});
    EXPECT_EQ(kinds(push(dp, obs, Bytes{0x65})), (Kinds{{"idr", none}}));
    auto from_sdp = configured(true);
    EXPECT_EQ(kinds(push(from_sdp, obs, Bytes{0x41})), (Kinds{{"non-idr", none}}));

    // A forbidden-bit SPS changes no state.
    auto dp2 = configured();
    // 0xE7 is type 7 with the forbidden bit set; the valid PPS that follows shows that the
    // depacketiser still accepts units afterwards.
    push(dp2, obs, Bytes{0xE7, 0x42});
    push(dp2, obs, Bytes{0x68});
    EXPECT_FALSE(dp2.sps_seen);
    EXPECT_TRUE(dp2.pps_seen);
}

// A recorder keeps one vector for every packet: events already in it stay,
// the packet's own come after them, the same as the returned ones.
TEST(H264Depacketizer, PushAppendsToHeldEvents) {
    // A fragment start and an aggregate that yield two events each, and an empty payload that
    // yields one error event.
    const Bytes payloads[] = {{0x7C, 0x85, 0xB8}, {0x18, 0, 2, 0x67, 0x42, 0, 2, 0x68, 0xCE}, {}};
    for (const Bytes& payload : payloads) {
        // Two depacketisers are needed, since pushing the payload twice into one would change its
        // state between the runs. The extra 0x41 given to the second neither sets a parameter-set
        // flag nor opens a fragment, so the later events must match.
        auto returning = configured();
        auto appending = configured();
        const auto expected = push(returning, observation("rtp-2"), payload);
        std::vector<NalEvent> events = push(appending, observation("rtp-1"), Bytes{0x41});
        // Held by value, because appending may reallocate the vector and leave a reference to its
        // front dangling.
        const NalEvent held = events.front();
        push(appending, observation("rtp-2"), payload, events);
        // std::equal takes only one end iterator, so the size must be right before it runs or it
        // could read past the end of events.
        ASSERT_EQ(events.size(), expected.size() + 1);
        EXPECT_EQ(events.front(), held);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), events.begin() + 1));
    }
}

TEST(H264Depacketizer, ConfigureMatchesCodecAndIgnoresOtherPayloadTypes) {
    H264Depacketizer dp;
    EXPECT_TRUE(push(dp, observation("rtp-1"), Bytes{0x65}).empty());  // nothing registered
    auto other = testing::video_track("H265", 97);
    auto lower = testing::video_track("h264", 98);
    auto upper = testing::video_track("H264", 99);
    // Only the SPS is given, so the two flags checked at the end can be told apart.
    upper.sps_b64 = "Z0I=";
    configure(dp, {other, lower});
    configure(dp, {upper});  // adds to the first call
    // Payload type 97 belongs to the H265 track, which configure passed over, so its packets are
    // ignored.
    EXPECT_TRUE(push(dp, observation("rtp-1", 1, 97), Bytes{0x65}).empty());
    EXPECT_EQ(push(dp, observation("rtp-1", 1, 98), Bytes{0x65}).size(), 1u);
    EXPECT_EQ(push(dp, observation("rtp-1", 1, 99), Bytes{0x65}).size(), 1u);
    // The flag comes from the SDP alone, since the packets pushed here are all type 5.
    EXPECT_TRUE(dp.sps_seen);
    EXPECT_FALSE(dp.pps_seen);
}

// The SSRCs are chosen so that order of start differs from numeric order: 0xFFFF0000 opens first
// and must be reported first. A restart on an open SSRC keeps its place but takes the new packet
// id and type, so rtp-5 with type 1 replaces rtp-1 with type 5. SSRC 3 was closed by its end
// fragment, so its next start is a new entry at the back.
TEST(H264Depacketizer, FinishReportsUnfinishedFragmentsInOrderOfStart) {
    auto dp = configured();
    push(dp, observation("rtp-1", 0xFFFF0000u), Bytes{0x7C, 0x85, 1});
    push(dp, observation("rtp-2", 0x00000002u), Bytes{0x7C, 0x81, 1});
    push(dp, observation("rtp-3", 0x00000003u), Bytes{0x7C, 0x81, 1});
    push(dp, observation("rtp-4", 0x00000003u), Bytes{0x7C, 0x41, 1});  // ends
    push(dp, observation("rtp-5", 0xFFFF0000u), Bytes{0x7C, 0x81, 1});  // restarts in place
    push(dp, observation("rtp-6", 0x00000003u), Bytes{0x7C, 0x85, 1});  // starts anew: last
    const auto events = finish(dp);
    const std::vector<NalEvent> expected = {
        {"h264", "incomplete-fu-a", "SSRC 0xffff0000 FU-A for NAL type 1 never saw end fragment",
         "rtp-5", "H264 FU-A fragment incomplete", std::nullopt},
        {"h264", "incomplete-fu-a", "SSRC 0x00000002 FU-A for NAL type 1 never saw end fragment",
         "rtp-2", "H264 FU-A fragment incomplete", std::nullopt},
        {"h264", "incomplete-fu-a", "SSRC 0x00000003 FU-A for NAL type 5 never saw end fragment",
         "rtp-6", "H264 FU-A fragment incomplete", std::nullopt},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(finish(dp), expected);  // entries stay
}

}  // namespace
}  // namespace ondrel::media
