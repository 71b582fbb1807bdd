/*
 * Follows parameter sets from SDP text to their two uses. Each description has to yield one track,
 * whose SPS is decoded from base64 and read by the parser that fits the codec. Both depacketizers
 * are then configured from the same tracks, and the matching one is given an IDR unit.
 */
#include <gtest/gtest.h>

#include <ondrel/base64/base64.hpp>
#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/sps.hpp>
#include <ondrel/rtsp/sdp.hpp>

#include "rtp_test_support.hpp"

namespace ondrel::media {
namespace {

// Session descriptions as encoders announce them: the parameter sets they
// carry read back as the picture that was encoded, and configure the
// depacketisers.
TEST(SdpParameterSets, AnnouncedSpsDescribesThePicture) {
    struct Case {
        const char* name;
        const char* sdp;
        SpsInfo expected;
    };
    // The rows also vary in form: CRLF or bare LF line ends, and sprop-parameter-sets before or
    // after profile-level-id. The H.265 row carries its sets in three separate fields and expects
    // neither a frame rate nor a reference count.
    const Case cases[] = {
        {"example camera, H.264",
         "v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
         "a=fmtp:96 packetization-mode=1; profile-level-id=640028; "
         "sprop-parameter-sets=Z2QAKKzZQHgCJ+XARAAAAwAEAAADAMo8YMZY,aOvssiw=\r\na=control:trackID="
         "1\r\n",
         {"H264", "High", "L4.0", 1920, 1080, "4:2:0", 8, 25.0, 4u}},
        {"libx264 640x360",
         "v=0\nm=video 45004 RTP/AVP 96\na=rtpmap:96 H264/90000\na=fmtp:96 packetization-mode=1; "
         "sprop-parameter-sets=Z2QAHqzZQKAv+XARAAADAAEAAAMAMg8WLZY=,aOvjyyLA; "
         "profile-level-id=64001E\n",
         {"H264", "High", "L3.0", 640, 360, "4:2:0", 8, 25.0, 4u}},
        {"libx265 640x360",
         "v=0\nm=video 45006 RTP/AVP 96\na=rtpmap:96 H265/90000\na=fmtp:96 "
         "sprop-vps=QAEMAf//AWAAAAMAkAAAAwAAAwA/lZgJ; "
         "sprop-sps=QgEBAWAAAAMAkAAAAwAAAwA/oAUCAWlllZpJMrwFoCAAAAMAIAAAAwMh; "
         "sprop-pps=RAHBcrRiQA==\n",
         {"H265", "Main", "ML2.1", 640, 360, "4:2:0", 8, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        auto tracks =
            rtsp::parse_sdp_tracks(c.sdp, "rtsp://192.0.2.10/live", std::nullopt, std::nullopt);
        ASSERT_TRUE(tracks && tracks->size() == 1) << c.name;
        const auto& track = tracks->front();
        ASSERT_TRUE(track.sps_b64) << c.name;
        auto sps = base64::decode(*track.sps_b64);
        ASSERT_TRUE(sps) << c.name;
        const bool h265 = is_h265_codec(track.codec);
        EXPECT_EQ(h265 ? parse_h265_sps(*sps) : parse_h264_sps(*sps), c.expected) << c.name;

        // The announced sets count as seen, so the first IDR needs no note.
        H264Depacketizer h264;
        H265Depacketizer h265_dp;
        configure(h264, *tracks);
        configure(h265_dp, *tracks);
        // For an H.265 track the H.264 side must not end up with both sets marked as seen,
        // although it was configured from the same list.
        EXPECT_EQ(h264.sps_seen && h264.pps_seen, !h265) << c.name;
        const auto obs = testing::observation("rtp-1", 1, 96);
        // Both units are IDR slices: 0x65 & 0x1F is H.264 type 5, and (0x26 >> 1) & 0x3F is H.265
        // type 19.
        const auto events = h265 ? push(h265_dp, obs, testing::Bytes{0x26, 0x01})
                                 : push(h264, obs, testing::Bytes{0x65, 0x88});
        // The count is asserted first because the next line indexes events[0].
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_FALSE(events[0].detail) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::media
