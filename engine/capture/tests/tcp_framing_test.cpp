/*
 * Runs the same RTSP byte streams through two readers, take_rtsp_item as on a live connection and
 * cut_capture_items as in the capture import, and expects equal items however the bytes are split.
 * The remaining tests write packets with CaptureWriter and run the whole import through
 * build_capture_session, checking which messages and RTP packets survive odd line endings,
 * unusable lengths and an endless header. The two road functions return the same item type, so
 * their results compare directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/rtsp/frames.hpp>

#include "capture_test_support.hpp"
#include "tcp_reassembly.hpp"

namespace ondrel::capture {
namespace {

using testing::Bytes;
using testing::CaptureWriter;
using testing::interleaved;

// Every packet written here goes from kServer to kClient, so all bytes of a test belong to one
// direction of one connection.
const testing::Endpoint kServer = testing::kCamera;
const testing::Endpoint kClient = testing::kViewer;

Bytes bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// The items a live connection delivers for the stream, read in pieces of
// `piece` bytes as a socket would hand them over.
std::vector<rtsp::RtspStreamItem> live_road(const Bytes& stream, std::size_t piece) {
    // The buffer and the pending frame outlive the loop, so an item split over several pieces can
    // be finished by a later one.
    std::vector<rtsp::RtspStreamItem> items;
    std::vector<std::uint8_t> buffer;
    std::optional<rtsp::RtspFrame> pending;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const auto end = std::min(stream.size(), at + piece);
        buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(end));
        // One piece may complete several items, so the buffer is drained before more bytes are
        // added. An unfinished tail is not reported; it only makes the list shorter.
        while (auto item = rtsp::take_rtsp_item(buffer, pending, rtsp::kDefaultMaxBodyBytes))
            items.push_back(std::move(*item));
    }
    return items;
}

// The items the capture import cuts from the same stream, one TCP segment of
// `piece` bytes at a time.
std::vector<rtsp::RtspStreamItem> capture_road(const Bytes& stream, std::size_t piece) {
    std::vector<rtsp::RtspStreamItem> items;
    TcpStreamBuffer buffer;
    bool known = false;
    std::vector<CaptureItem> cut;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const Bytes segment(
            stream.begin() + static_cast<std::ptrdiff_t>(at),
            stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + piece)));
        cut.clear();
        cut_capture_items(buffer, segment, known, cut);
        for (const CaptureItem& item : cut) {
            // An item is only an offset and a length, counted in this segment or in the kept
            // buffer. The bytes are therefore copied out before the buffer is compacted and the
            // segment goes away.
            const auto source = item.in_payload ? std::span<const std::uint8_t>(segment)
                                                : std::span<const std::uint8_t>(buffer.bytes);
            const auto bytes = source.subspan(item.offset, item.length);
            if (item.interleaved) {
                items.emplace_back(
                    rtsp::RtspItemInterleaved{item.channel, {bytes.begin(), bytes.end()}});
            } else {
                // Only a message sets this, not an interleaved frame, and it takes effect from the
                // next segment's call on.
                known = true;
                items.emplace_back(rtsp::RtspItemMessage{{bytes.begin(), bytes.end()}});
            }
        }
        compact_tcp_buffer(buffer);
    }
    return items;
}

// The length counts body bytes only, so "v=0\r\n" gives 5. The chosen line ending also forms the
// blank line that closes the header.
std::string response(int cseq, std::string_view body = "", std::string_view eol = "\r\n") {
    return fmt::format("RTSP/1.0 200 OK{0}CSeq: {1}{0}Content-Length: {2}{0}{0}{3}", eol, cseq,
                       body.size(), body);
}

// The payload repeats the byte that opens an interleaved frame, so a reader that loses its place
// finds false frames. A length of 0 gives a bare header.
std::string frame(std::uint8_t channel, std::size_t length) {
    const Bytes bytes = interleaved(channel, Bytes(length, static_cast<std::uint8_t>('$')));
    return {bytes.begin(), bytes.end()};
}

TEST(TcpFraming, CaptureAndLiveRoadsCutTheSameMessages) {
    struct Case {
        const char* name;
        std::string stream;
        std::size_t items;
    };
    const std::string long_header =
        "RTSP/1.0 200 OK\r\nX-Pad: " + std::string(65536 - 29, 'p') + "\r\n\r\n";
    // The count is messages plus frames: the case with frames between messages has two responses
    // and four frames, hence 6. The start line inside a body is 19 bytes long and covered by
    // Content-Length, so it must not count as a third message.
    const Case cases[] = {
        {"two responses", response(1) + response(2, "v=0\r\n"), 2},
        {"lf-only then crlf", response(1, "", "\n") + response(2), 2},
        {"crlf then lf-only", response(1, "abc") + response(2, "", "\n"), 2},
        {"body holding a start line", response(1, "RTSP/1.0 200 OK\r\n\r\n") + response(2), 2},
        {"frames between messages",
         response(3) + frame(0, 100) + frame(1, 28) + frame(0, 0) + response(4) + frame(2, 1400),
         6},
        {"frame of the largest length", response(1) + frame(0, 65535) + response(2), 3},
        {"header block of exactly 64KiB", long_header + response(2), 2},
        {"same length twice",
         "RTSP/1.0 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nab" + response(2), 2},
    };
    for (const Case& c : cases) {
        const Bytes stream = bytes_of(c.stream);
        const auto live = live_road(stream, stream.size());
        // Fixing the count first keeps two roads that agree on the same wrong cut from passing.
        ASSERT_EQ(live.size(), c.items) << c.name;
        // Pieces of one byte put a boundary inside every line ending and frame header.
        for (const std::size_t piece :
             {stream.size(), std::size_t{1}, std::size_t{7}, std::size_t{1460}}) {
            SCOPED_TRACE(fmt::format("{}, pieces of {}", c.name, piece));
            EXPECT_EQ(live_road(stream, piece), live);
            EXPECT_EQ(capture_road(stream, piece), live);
        }
    }
}

TEST(TcpFraming, ImportSplitsALineFeedOnlyMessageFromACrLfOne) {
    CaptureWriter w;
    // Both responses share one segment. The first ends with "\n\n" after 43 bytes; a search for
    // "\r\n\r\n" alone would run on to the end of the second header and merge the two.
    w.tcp(kServer, kClient, response(1, "", "\n") + response(2), 1.0);
    const auto imported = build_capture_session("t.pcap", w.bytes());
    ASSERT_TRUE(imported);
    const model::StreamSession& session = *imported;
    ASSERT_EQ(session.messages.size(), 2u);
    EXPECT_EQ(session.messages[0].cseq, "1");
    EXPECT_EQ(session.messages[1].cseq, "2");
}

TEST(TcpFraming, UnusableContentLengthNeverHoldsBackTheDirection) {
    // The values exceed 32 bits, exceed 64 bits, equal 2^24 + 1 and are negative. Each must count
    // as no body, since waiting for that many bytes would hold back everything sent later.
    for (const char* length : {"99999999999", "99999999999999999999999", "16777217", "-3"}) {
        SCOPED_TRACE(length);
        CaptureWriter w;
        w.tcp(kServer, kClient,
              fmt::format("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: {}\r\n\r\n", length), 1.0);
        w.tcp(kServer, kClient, response(2), 2.0);
        // This reply names channels 0 and 1, so the frame that follows on channel 0 can be read as
        // RTP.
        w.tcp(kServer, kClient,
              "RTSP/1.0 200 OK\r\nCSeq: 3\r\nTransport: RTP/AVP/TCP;interleaved=0-1\r\n\r\n", 3.0);
        w.tcp(kServer, kClient,
              interleaved(0, testing::rtp_packet({.sequence = 9, .payload = {0x41}})), 4.0);
        const auto imported = build_capture_session("t.pcap", w.bytes());
        ASSERT_TRUE(imported);
        const model::StreamSession& session = *imported;
        ASSERT_EQ(session.messages.size(), 3u);
        EXPECT_EQ(session.messages[0].body_length, 0u);
        ASSERT_EQ(session.rtp_packets.size(), 1u);
        EXPECT_EQ(session.rtp_packets[0].sequence, 9u);
    }
}

TEST(TcpFraming, HeaderBlockWithoutEndIsPassedOver) {
    // A start line whose header block never ends within 64 KiB is no message:
    // the bytes after it are searched for the next one.
    CaptureWriter w;
    // The start is 20 bytes, so the junk is 70020 bytes long, past 65536, and goes out as 50 full
    // segments and one of 20 bytes.
    std::string junk = "RTSP/1.0 200 OK\r\nX: " + std::string(70000, 'x');
    for (std::size_t at = 0; at < junk.size(); at += 1400)
        w.tcp(kServer, kClient, junk.substr(at, 1400), 1.0);
    // The blank line arrives only after the limit is passed, so it must not turn the junk into a
    // message.
    w.tcp(kServer, kClient, "\r\n\r\n" + response(2), 2.0);
    const auto imported = build_capture_session("t.pcap", w.bytes());
    ASSERT_TRUE(imported);
    const model::StreamSession& session = *imported;
    ASSERT_EQ(session.messages.size(), 1u);
    EXPECT_EQ(session.messages[0].cseq, "2");
}

}  // namespace
}  // namespace ondrel::capture
