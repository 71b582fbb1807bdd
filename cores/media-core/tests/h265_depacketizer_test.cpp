/*
 * Checks the events the H.265 depacketiser produces for single units, aggregation packets and
 * fragments, and the state behind them. Registered payload types decide whether a packet is looked
 * at, and an open fragment is kept per SSRC from its start to its end, where finish can list it.
 * Most tests reduce the events to kind, summary and detail and compare whole lists, so an extra,
 * missing or misplaced event fails as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/media/h265_depacketizer.hpp>

#include "rtp_test_support.hpp"

namespace ondrel::media {
namespace {

using testing::Bytes;
using testing::observation;

// Holds the parts of an event that depend on the payload; the packet id and codec name are left
// out.
struct Expected {
    std::string kind;
    std::string summary;
    std::optional<std::string> detail;
    friend bool operator==(const Expected&, const Expected&) = default;
};

// Lets a failed comparison print readable events instead of raw bytes, with a dash for a missing
// detail.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << e.kind << " | " << e.summary << " | " << e.detail.value_or("-");
}

std::vector<Expected> described(const std::vector<NalEvent>& events) {
    std::vector<Expected> out;
    for (const auto& e : events) out.push_back({e.kind, e.summary, e.detail});
    return out;
}

// Registers payload type 97, so observations in these tests must name 97 explicitly or push
// ignores them.
H265Depacketizer configured() {
    H265Depacketizer dp;
    configure(dp, {testing::video_track("H265", 97)});
    return dp;
}

const std::optional<std::string> none;
// An aggregation packet with a valid header reports itself first, even when its units turn out to
// be bad or there are none.
const Expected kAp{"aggregation-packet", "H265 aggregation packet", none};

TEST(H265Depacketizer, ClassifiesPayloads) {
    struct Case {
        const char* name;
        Bytes payload;
        std::vector<Expected> expected;
    };
    // The type sits in bits 1 to 6 of the first byte: 0x26 >> 1 is 19, 0x60 gives 48 for an
    // aggregation packet and 0x62 gives 49 for a fragment. The low three bits of the second byte
    // are the temporal id plus one. A fragment's third byte has start 0x80, end 0x40 and a six-bit
    // type, so 0xD3 sets both flags for type 19 and 0xBF starts type 63. Inside an aggregate the
    // forbidden bit is not checked: 0xC4 still counts as type 34.
    const Case cases[] = {
        {"1 byte",
         {0x02},
         {{"empty-payload", "H265 RTP payload is shorter than a NALU header",
           "malformed H265 RTP payload"}}},
        {"forbidden bit on an AP",
         {0xE0, 0x01, 0, 2, 0x40, 0x01},
         {{"invalid-nal-header", "H265 forbidden_zero_bit is set", "invalid H265 NAL header"}}},
        {"trail",
         {0x02, 0x01, 0xAF},
         {{"trail", "H265 NALU type 1 (trail) temporal_id_plus1=1", none}}},
        {"idr_w_radl",
         {0x26, 0x01},
         {{"idr/cra", "H265 NALU type 19 (idr/cra) temporal_id_plus1=1", none}}},
        {"sei suffix",
         {0x50, 0x03},
         {{"sei", "H265 NALU type 40 (sei) temporal_id_plus1=3", none}}},
        {"reserved type",
         {0x54, 0x01},
         {{"other", "H265 NALU type 42 (other) temporal_id_plus1=1", none}}},
        {"AP vps sps pps exact fit",
         {0x60, 0x01, 0, 2, 0x40, 0x01, 0, 3, 0x42, 0x01, 0x01, 0, 2, 0x44, 0x01},
         {kAp,
          {"ap-vps", "H265 AP contains NALU type 32 (vps)", none},
          {"ap-sps", "H265 AP contains NALU type 33 (sps)", none},
          {"ap-pps", "H265 AP contains NALU type 34 (pps)", none}}},
        {"AP second size past end",
         {0x60, 0x01, 0, 2, 0x40, 0x01, 0, 9, 0x42},
         {kAp,
          {"ap-vps", "H265 AP contains NALU type 32 (vps)", none},
          {"bad-aggregation-packet", "Invalid H265 AP NALU size",
           "suspicious H265 aggregation packet"}}},
        {"AP unit of one byte is skipped",
         {0x60, 0x01, 0, 1, 0x40, 0, 2, 0xC4, 0x01},
         {kAp, {"ap-pps", "H265 AP contains NALU type 34 (pps)", none}}},
        {"AP zero size",
         {0x60, 0x01, 0, 0},
         {kAp,
          {"bad-aggregation-packet", "Invalid H265 AP NALU size",
           "suspicious H265 aggregation packet"}}},
        {"AP header alone", {0x60, 0x01}, {kAp}},
        {"AP 3 bytes",
         {0x60, 0x01, 0x00},
         {kAp,
          {"bad-aggregation-packet", "H265 AP has trailing data",
           "suspicious H265 aggregation packet"}}},
        {"FU 2 bytes",
         {0x62, 0x01},
         {{"bad-fu", "H265 FU packet shorter than FU header", "H265 FU fragment incomplete"}}},
        {"FU start and end",
         {0x62, 0x01, 0xD3},
         {{"broken-fu", "H265 FU start and end bits are both set", "H265 broken FU fragment"}}},
        {"FU any type starts",
         {0x62, 0x01, 0xBF, 0},
         {{"fu-start-other", "H265 fragmented NALU start type 63", none}}},
        {"FU end without start",
         {0x62, 0x01, 0x53},
         {{"missing-fu-start", "H265 FU continuation/end without start fragment",
           "H265 FU missing start fragment"},
          {"fu-end-idr/cra", "H265 fragmented NALU end type 19", none}}},
    };
    for (const auto& c : cases) {
        // A start fragment left open by one case would hide the missing-start error in a later
        // one.
        auto dp = configured();
        const auto obs = observation("rtp-4", 1, 97, 1234);
        auto events = push(dp, obs, c.payload);
        EXPECT_EQ(described(events), c.expected) << c.name;
        testing::expect_stamped(events, "h265", obs, c.name);
    }
}

TEST(H265Depacketizer, FragmentSequenceAndFinish) {
    auto dp = configured();
    EXPECT_EQ(
        described(push(dp, observation("rtp-1", 5, 97), Bytes{0x62, 0x01, 0x93, 0xAA})),
        (std::vector<Expected>{{"fu-start-idr/cra", "H265 fragmented NALU start type 19", none}}));
    // 0x13 is type 19 with neither flag set: a middle piece of an open fragment gives no event.
    EXPECT_TRUE(push(dp, observation("rtp-2", 5, 97), Bytes{0x62, 0x01, 0x13, 0xAA}).empty());
    EXPECT_EQ(
        described(push(dp, observation("rtp-3", 5, 97), Bytes{0x62, 0x01, 0x53, 0xAA})),
        (std::vector<Expected>{{"fu-end-idr/cra", "H265 fragmented NALU end type 19", none}}));
    EXPECT_TRUE(finish(dp).empty());

    // 0xBEEF starts before 0x1, so the expected list is in order of start, not of SSRC; the
    // summary pads both to eight hex digits.
    push(dp, observation("rtp-4", 0xBEEF, 97), Bytes{0x62, 0x01, 0x81});
    push(dp, observation("rtp-5", 0x1, 97), Bytes{0x62, 0x01, 0x93});
    const std::vector<NalEvent> expected = {
        {"h265", "incomplete-fu", "SSRC 0x0000beef H265 FU for NAL type 1 never saw end fragment",
         "rtp-4", "H265 FU fragment incomplete", std::nullopt},
        {"h265", "incomplete-fu", "SSRC 0x00000001 H265 FU for NAL type 19 never saw end fragment",
         "rtp-5", "H265 FU fragment incomplete", std::nullopt},
    };
    EXPECT_EQ(finish(dp), expected);
    // The second call gives the same list, so finish must not clear the open fragments.
    EXPECT_EQ(finish(dp), expected);
}

TEST(H265Depacketizer, PushAppendsToHeldEvents) {
    // A fragment start, a whole unit, and one byte that is too short for the two-byte header.
    const Bytes payloads[] = {{0x62, 0x01, 0x93, 0xAA}, {0x26, 0x01, 0xAF}, {0x26}};
    for (const Bytes& payload : payloads) {
        auto returning = configured();
        auto appending = configured();
        const auto expected = push(returning, observation("rtp-2", 5, 97), payload);
        std::vector<NalEvent> events =
            push(appending, observation("rtp-1", 5, 97), Bytes{0x02, 0x01});
        // A copy is needed, as the append below may move the vector's elements.
        const NalEvent held = events.front();
        push(appending, observation("rtp-2", 5, 97), payload, events);
        // Must stop the test on a mismatch, since std::equal trusts that events holds enough
        // elements.
        ASSERT_EQ(events.size(), expected.size() + 1);
        EXPECT_EQ(events.front(), held);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), events.begin() + 1));
    }
}

TEST(H265Depacketizer, ConfigureAcceptsOnlyFourLetterCodecNames) {
    struct Case {
        const char* codec;
        bool registered;
    };
    // Case is ignored, but the whole name has to match: h265x has a valid prefix and h26 is cut
    // short, and both are refused.
    const Case cases[] = {{"H265", true},   {"hevc", true},  {"HEVC", true},
                          {"h265x", false}, {"H264", false}, {"h26", false}};
    for (const auto& c : cases) {
        H265Depacketizer dp;
        configure(dp, {testing::video_track(c.codec, 97)});
        EXPECT_EQ(push(dp, observation("rtp-1", 1, 97), Bytes{0x02, 0x01}).size(),
                  c.registered ? 1u : 0u)
            << c.codec;
        // configure and is_h265_codec must agree, or a caller that picks the depacketiser by codec
        // name would send packets to one that ignores them.
        EXPECT_EQ(is_h265_codec(c.codec), c.registered) << c.codec;
    }
    H265Depacketizer unconfigured;
    auto no_pt = testing::video_track("H265", 97);
    // Without a payload type there is nothing to match packets against, so a track with the right
    // codec still registers nothing.
    no_pt.payload_type.reset();
    configure(unconfigured, {no_pt});
    EXPECT_TRUE(push(unconfigured, observation("rtp-1", 1, 97), Bytes{0x02, 0x01}).empty());
}

}  // namespace
}  // namespace ondrel::media
