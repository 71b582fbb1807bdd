/*
 * Checks that a capture reads the same from disk, from memory and through a thread that reads
 * ahead, and that broken files end in exact error texts. Most tests build pcap or pcapng bytes in
 * memory, put them in a TempFile and run a reader on its path. stream_all and read_outcome drain a
 * stream by calling next() until it gives an error or an absent packet, and copy each payload
 * before the next call. A memory read of the same bytes serves as the reference for the streams.
 * Recorded captures are checked against counts stored in JSON beside them.
 */
#include <arpa/inet.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ondrel/test_support/capture_writer.hpp>
#include "ondrel/pcap/capture.hpp"
#include "ondrel/pcap/capture_stream.hpp"
#include "read_ahead.hpp"

namespace ondrel::pcap {
namespace {

namespace fs = std::filesystem;
using test_support::build_frame;
using test_support::Bytes;
using test_support::bytes_of;
using test_support::pcap_file;

// Keeps bytes in a file for the length of a scope. The process id keeps apart test programs that
// run side by side, and the counter keeps apart the files of one process. Copying is off because
// the copy's destructor would remove the file that the first object still names.
class TempFile {
  public:
    explicit TempFile(const Bytes& content)
        : path_(fs::temp_directory_path() / ("pcap-core-test-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter_++) + ".pcap")) {
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before the constructor returns and a test opens the path or asks for its size.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { fs::remove(path_); }
    const fs::path& path() const { return path_; }

  private:
    // A plain int without a lock: create TempFile objects from one thread at a time, or two of
    // them could get the same name.
    static inline int counter_ = 0;
    fs::path path_;
};

TEST(CaptureFileRead, ReadsFromDiskAndOwnsTheBytes) {
    const TempFile file(pcap_file({{7, 8, build_frame({.payload = bytes_of("kept")})}}));
    CaptureFile copy;
    {
        auto capture = read_capture_file(file.path());
        ASSERT_TRUE(capture) << capture.error();
        copy = *capture;  // the original goes away; the copy shares its bytes
    }
    ASSERT_EQ(copy.packets.size(), 1u);
    EXPECT_EQ(Bytes(copy.packets[0].payload.begin(), copy.packets[0].payload.end()),
              bytes_of("kept"));
    // The record's 7 seconds and 8 microseconds give 7 * 1,000,000 + 8.
    EXPECT_EQ(copy.packets[0].timestamp_us, 7'000'008u);
}

TEST(CaptureFileRead, ErrorsNameTheFile) {
    const fs::path missing = fs::temp_directory_path() / "pcap-core-test-no-such-file.pcap";
    auto capture = read_capture_file(missing);
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.error(),
              "failed to read " + missing.string() + ": No such file or directory");

    capture = read_capture_file(fs::temp_directory_path());
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.error(),
              "failed to read " + fs::temp_directory_path().string() + ": Is a directory");

    // A pcap global header takes 24 bytes and a record header 16, which makes 40 before the first
    // byte of the frame. A file with one frame in it is therefore over the limit.
    const TempFile big(pcap_file({{1, 2, build_frame({})}}));
    capture = read_capture_file(big.path(), 40);
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.error(), "failed to read " + big.path().string() + ": file of " +
                                   std::to_string(fs::file_size(big.path())) +
                                   " bytes is larger than the 40 bytes allowed");
}

// The error carries neither the path nor "failed to read": the file was read without trouble and
// only its format was turned down.
TEST(CaptureFileRead, FormatErrorsPassThroughUnchanged) {
    const TempFile file(bytes_of("GMBU....."));
    const auto capture = read_capture_file(file.path());
    ASSERT_FALSE(capture);
    EXPECT_EQ(capture.error(), "unsupported capture file format: Microsoft Network Monitor");
}

TEST(CaptureFileRead, ParsingBorrowedBytesViewsThem) {
    const Bytes bytes = pcap_file({{1, 0, build_frame({})}});
    const auto capture = parse_capture_bytes(bytes);
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->packets.size(), 1u);
    // Nothing is stored because the caller keeps the bytes. The two pointer checks below show that
    // the payload starts inside the caller's own buffer, so `bytes` must outlive the capture.
    EXPECT_FALSE(capture->storage);
    EXPECT_GE(capture->packets[0].payload.data(), bytes.data());
    EXPECT_LT(capture->packets[0].payload.data(), bytes.data() + bytes.size());
}

// Every packet the stream gives, with its payload copied out of the buffer.
struct StreamedPacket {
    Bytes payload;
    // Use the plain fields only. The payload in here still points into the stream's buffer, which
    // later calls of next() reuse; the copy above is the one to compare.
    CapturedPacket fields;
};

// Gives either every packet or the error. Packets read before an error are dropped with it, and
// `frames` is written only when the stream reached its end.
tl::expected<std::vector<StreamedPacket>, std::string> stream_all(const fs::path& path,
                                                                  std::uint64_t* frames = nullptr) {
    auto stream = CaptureStream::open(path);
    if (!stream) return tl::unexpected(stream.error());
    std::vector<StreamedPacket> out;
    for (;;) {
        auto packet = stream->next();
        // Two layers are told apart here: a failed result is an error, while a good result that
        // holds no packet is the regular end.
        if (!packet) return tl::unexpected(packet.error());
        if (!*packet) break;
        out.push_back({Bytes((*packet)->payload.begin(), (*packet)->payload.end()), **packet});
    }
    // Asked after the end, because the count runs block by block and covers the whole file only
    // once the last block has been reached.
    if (frames) *frames = stream->frame_count();
    return out;
}

TEST(CaptureStreamRead, GivesWhatTheWholeFileReadGivesAcrossBufferRefills) {
    // Records of many sizes, some past the stream's buffer, in both formats.
    std::vector<test_support::PcapRecord> records;
    test_support::PcapngWriter pcapng;
    pcapng.section().interface();
    for (std::uint32_t i = 0; i < 1500; ++i) {
        // Records 7, 507 and 1007 get the 1,500,000 bytes; the others get 1 to 3000. The added 1
        // keeps each payload from being empty, since the whole-file read leaves empty ones out.
        const std::size_t size = i % 500 == 7 ? 1'500'000 : 1 + (i * 977) % 3000;
        const Bytes frame = build_frame({.protocol = static_cast<std::uint8_t>(i % 3 == 0 ? 6 : 17),
                                         .tcp_seq = i,
                                         .payload = Bytes(size, static_cast<std::uint8_t>(i))});
        records.push_back({i, i, frame});
        // The pcap record's time is i seconds and i microseconds, this one's is i microseconds.
        // That does no harm, as each file is compared only with a memory read of its own bytes.
        pcapng.enhanced(0, i, frame);
    }
    records.push_back({9, 9, build_frame({.protocol = 6, .tcp_flags = 0x02, .payload = {}})});
    for (const Bytes& bytes : {pcap_file(records), pcapng.take()}) {
        const TempFile file(bytes);
        const auto whole = parse_capture_bytes(bytes);
        ASSERT_TRUE(whole) << whole.error();
        std::uint64_t frames = 0;
        const auto streamed = stream_all(file.path(), &frames);
        ASSERT_TRUE(streamed) << streamed.error();
        EXPECT_EQ(frames, whole->frame_count);
        // Pointers into `streamed`, which must stay unchanged while they are in use. Leaving out
        // the empty payloads lines the stream's packets up with those of the whole-file read,
        // index by index.
        std::vector<const StreamedPacket*> with_payload;
        for (const auto& packet : *streamed) {
            if (!packet.payload.empty()) with_payload.push_back(&packet);
        }
        ASSERT_EQ(with_payload.size(), whole->packets.size());
        for (std::size_t i = 0; i < with_payload.size(); ++i) {
            const CapturedPacket& expected = whole->packets[i];
            EXPECT_EQ(with_payload[i]->payload,
                      Bytes(expected.payload.begin(), expected.payload.end()));
            EXPECT_EQ(with_payload[i]->fields.timestamp_us, expected.timestamp_us);
            EXPECT_EQ(with_payload[i]->fields.tcp_seq, expected.tcp_seq);
        }
    }
    // The TCP segment without payload comes through the stream only.
    const TempFile file(pcap_file(records));
    const auto streamed = stream_all(file.path());
    ASSERT_TRUE(streamed);
    EXPECT_TRUE(streamed->back().payload.empty());
    EXPECT_EQ(streamed->back().fields.tcp_flags, 0x02);
}

TEST(CaptureStreamRead, BrokenFilesFailWithTheReadersTexts) {
    const Bytes good = pcap_file({{1, 0, build_frame({})}, {2, 0, build_frame({})}});
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    Bytes huge_record = pcap_file({{1, 0, build_frame({})}});
    // The captured length sits at bytes 8 to 11 of the record header, behind the 24-byte global
    // header. In either byte order these four bytes give more than 4,000,000,000, so the reader
    // has to check the length against what the file holds.
    huge_record[24 + 8] = 0xFF;  // captured length of about 4 GiB in a tiny file
    huge_record[24 + 9] = 0xFF;
    huge_record[24 + 10] = 0xFF;
    huge_record[24 + 11] = 0xF0;
    // The cuts stop the reader at different depths. Two bytes can't hold a 4-byte magic number, 20
    // bytes show the pcap format but not its whole 24-byte header, and a pcapng section header
    // block takes at least 28 bytes, so 20 end inside it. stream_all passes on errors from open
    // and from next() alike, so a case doesn't say which of them failed.
    const Case cases[] = {
        {"cut inside a record", test_support::cut(good, good.size() - 3),
         "pcap packet record is truncated"},
        {"record past the end", huge_record, "pcap packet record is truncated"},
        {"too short", bytes_of("ab"), "capture file is too short"},
        {"short header", test_support::cut(good, 20), "pcap stream is shorter than global header"},
        {"pcapng cut", test_support::cut(test_support::PcapngWriter().section().take(), 20),
         "pcapng block is truncated"},
    };
    for (const Case& c : cases) {
        const TempFile file(c.bytes);
        const auto streamed = stream_all(file.path());
        ASSERT_FALSE(streamed) << c.name;
        EXPECT_EQ(streamed.error(), c.error) << c.name;
    }
    const auto missing = stream_all("/nonexistent/ondrel.pcap");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "failed to read /nonexistent/ondrel.pcap: No such file or directory");
}

TEST(CaptureStreamRead, FileThatShrinksWhileReadIsAnError) {
    // Far more than a stream reads ahead, so the cut lies where it has not read yet.
    std::vector<test_support::PcapRecord> records;
    // 8000 payloads of 1400 bytes alone make 11,200,000 bytes, so the later cut to 6,000,000 takes
    // away a large part of the file.
    for (std::uint32_t i = 0; i < 8000; ++i)
        records.push_back({i, 0, build_frame({.payload = Bytes(1400, 0x55)})});
    const TempFile file(pcap_file(records));
    auto stream = CaptureStream::open(file.path());
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->next());
    fs::resize_file(file.path(), 6'000'000);  // rotated away under the reader
    tl::expected<std::optional<CapturedPacket>, std::string> packet = std::nullopt;
    do {
        packet = stream->next();
    } while (packet && *packet);
    ASSERT_FALSE(packet);
    EXPECT_NE(packet.error().find("shrank"), std::string::npos) << packet.error();
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the path prefix.
    EXPECT_EQ(packet.error().rfind("failed to read " + file.path().string() + ": ", 0), 0u);
}

// Everything a read gives, in order: each packet in full, then how it ended.
struct ReadOutcome {
    // The order must match the emplace_back in read_outcome. Several neighbours share a type, so
    // two swapped fields would still compile.
    std::vector<std::tuple<Bytes, std::uint64_t, std::uint32_t, std::uint32_t, std::uint16_t,
                           std::uint16_t, bool, std::uint32_t, std::uint32_t, std::uint8_t>>
        packets;
    std::string ending;  // the error, or "end"
    // read_outcome leaves this at 0, as it sees only the callable and not the stream. Since
    // operator== compares it too, a caller sets it on both sides or on neither.
    std::uint64_t frames = 0;
    bool operator==(const ReadOutcome&) const = default;
};

// Takes any callable that returns what next() returns, so a memory stream and a ReadAhead are
// drained by the same code. Unlike stream_all it keeps the packets that came before an error, so a
// cut file can be compared up to its cut.
template <class Next>
ReadOutcome read_outcome(Next&& next) {
    ReadOutcome outcome;
    for (;;) {
        auto packet = next();
        if (!packet) {
            outcome.ending = packet.error();
            return outcome;
        }
        if (!*packet) {
            outcome.ending = "end";
            return outcome;
        }
        const CapturedPacket& p = **packet;
        outcome.packets.emplace_back(Bytes(p.payload.begin(), p.payload.end()), p.timestamp_us,
                                     p.src_ip, p.dst_ip, p.src_port, p.dst_port, p.is_udp,
                                     p.tcp_seq, p.tcp_ack, p.tcp_flags);
    }
}

// A capture still being written ends, when opened, in the middle of the
// record its writer was writing. The stream reads the file as it was then,
// without that record, and the record is an error only when the file never
// grew past it (the file really is cut there).
TEST(CaptureStreamRead, ARecordBeingWrittenWhenOpenedIsLeftOut) {
    const Bytes frame = build_frame({.payload = Bytes(300, 0x55)});
    test_support::PcapngWriter pcapng;
    pcapng.section().interface();
    // The writer stops at three packets; the pcapng case below adds the fourth to a copy of it.
    for (std::uint64_t i = 0; i < 3; ++i) pcapng.enhanced(0, i * 1000, frame);
    const struct {
        const char* name;
        Bytes whole;  // three packets, then a fourth
        std::string cut_error;
    } cases[] = {
        {"pcap", pcap_file({{1, 0, frame}, {2, 0, frame}, {3, 0, frame}, {4, 0, frame}}),
         "pcap packet record is truncated"},
        {"pcapng", test_support::PcapngWriter(pcapng).enhanced(0, 4000, frame).take(),
         "pcapng block is truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth record half written.
        const Bytes torn = test_support::cut(c.whole, c.whole.size() - 150);
        for (const bool grows : {true, false}) {
            const TempFile file(torn);
            auto stream = CaptureStream::open(file.path());
            ASSERT_TRUE(stream) << stream.error();
            if (grows) {
                // Runs after open() and before the first next(), so the stream has already fixed
                // the length it reads. The first write completes the torn record from where the
                // cut fell; the 40 bytes after it put the end of the file past that record, as if
                // the writer had gone on.
                std::ofstream(file.path(), std::ios::binary | std::ios::app)
                    .write(reinterpret_cast<const char*>(c.whole.data() + torn.size()), 150)
                    .write(reinterpret_cast<const char*>(frame.data()), 40);
            }
            const ReadOutcome outcome = read_outcome([&] { return stream->next(); });
            EXPECT_EQ(outcome.packets.size(), 3u);
            EXPECT_EQ(outcome.ending, grows ? "end" : c.cut_error);
            // The torn record isn't counted in either case, whether the read ends quietly or with
            // an error.
            EXPECT_EQ(stream->frame_count(), 3u);
        }
    }
}

// Records of many sizes, some far past a block, so that records are cut by
// block ends at every kind of place.
Bytes varied_capture(std::uint32_t count, bool pcapng) {
    std::vector<test_support::PcapRecord> records;
    test_support::PcapngWriter writer;
    writer.section().interface();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Records 11, 711, 1411 and so on carry 700,000 bytes, the others 1 to 2900. No payload is
        // empty.
        const std::size_t size = i % 700 == 11 ? 700'000 : 1 + (i * 7919) % 2900;
        const Bytes frame =
            build_frame({.protocol = static_cast<std::uint8_t>(i % 4 == 0 ? 6 : 17),
                         .src_port = static_cast<std::uint16_t>(1000 + i % 7),
                         .tcp_seq = i * 3,
                         .tcp_flags = static_cast<std::uint8_t>(i % 4 == 0 ? 0x18 : 0),
                         .payload = Bytes(size, static_cast<std::uint8_t>(i))});
        records.push_back({i, i * 13 % 1'000'000, frame});
        // The same time as the pcap record above, in microseconds: record 2 gives 2,000,026, which
        // is 2 seconds and 26 there. The 64-bit cast matters from i = 4295 on, where i * 1,000,000
        // no longer fits 32 bits.
        writer.enhanced(0, std::uint64_t{i} * 1'000'000 + i * 13 % 1'000'000, frame);
    }
    return pcapng ? writer.take() : pcap_file(records);
}

TEST(CaptureStreamRead, ReadingAheadGivesWhatTheMemoryReadGives) {
    const Bytes pcap = varied_capture(3000, false);
    const Bytes pcapng = varied_capture(3000, true);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"pcap", pcap},
        {"pcapng", pcapng},
        {"pcap cut inside a late record", test_support::cut(pcap, pcap.size() - 5)},
        {"pcapng cut inside a large block", test_support::cut(pcapng, pcapng.size() / 2)},
        {"one block only", varied_capture(20, false)},
        {"header only", pcap_file({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<const std::vector<std::uint8_t>>(c.bytes);
        auto in_memory = CaptureStream::open_bytes(held);
        ASSERT_TRUE(in_memory) << in_memory.error();
        ReadOutcome expected = read_outcome([&] { return in_memory->next(); });
        expected.frames = in_memory->frame_count();

        const TempFile file(c.bytes);
        // Read ahead from the start, never, and from a point in the middle.
        for (const std::uint64_t alone : {std::uint64_t{0}, std::uint64_t{1} << 20, UINT64_MAX}) {
            // With 0 the thread starts as soon as next() needs a block that isn't filled yet. With
            // 1 MiB the caller fills blocks itself until the reader has passed that many bytes.
            // UINT64_MAX isn't reached, so no thread starts. Which thread filled a block must not
            // show in the packets, the ending or the count.
            auto opened = open_read_ahead(file.path(), alone);
            ASSERT_TRUE(opened) << opened.error();
            ReadOutcome got = read_outcome([&] { return opened->packets->next(); });
            got.frames = opened->packets->frame_count();
            EXPECT_EQ(got.ending, expected.ending) << "alone " << alone;
            EXPECT_EQ(got.packets.size(), expected.packets.size()) << "alone " << alone;
            // Covers every field of every packet but tells only yes or no; the two checks above
            // show the ending and the number of packets when it fails.
            EXPECT_TRUE(got == expected) << "alone " << alone;
        }
    }
}

TEST(CaptureStreamRead, DroppingAStreamStopsItsReaderWhereverItIs) {
    std::vector<test_support::PcapRecord> records;
    for (std::uint32_t i = 0; i < 6000; ++i)
        records.push_back({i, 0, build_frame({.payload = Bytes(1400, 0x33)})});
    const TempFile file(pcap_file(records));
    // Dropped at once, after a few packets, with the reader waiting for room
    // (the pause lets it fill every block), and near the end; the thread
    // starts with the first block the caller asks for.
    for (const std::size_t taken : {0, 1, 500, 5990}) {
        for (const bool pause : {false, true}) {
            // `opened` ends with each round, and its destructor is what is tested: a filler that
            // missed the stop would keep join() waiting and hang the test. A filler asleep for
            // room wakes because the destructor raises taken_, so the value it sleeps on has
            // changed. With 0 packets taken next() isn't called, so there is no thread to join.
            auto opened = open_read_ahead(file.path(), 0);
            ASSERT_TRUE(opened);
            for (std::size_t i = 0; i < taken; ++i) ASSERT_TRUE(opened->packets->next());
            if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    auto opened = open_read_ahead(file.path(), 0);
    ASSERT_TRUE(opened);
    std::size_t count = 0;
    // The loop stops on an error as well as at the end; the exact count below tells the two apart.
    for (auto packet = opened->packets->next(); packet && *packet; packet = opened->packets->next())
        ++count;
    EXPECT_EQ(count, 6000u);
}

// Real loopback recordings; what tshark counted is stored beside each file.
class RecordedCaptures : public ::testing::TestWithParam<const char*> {};

std::uint32_t wire_address(const std::string& dotted) {
    in_addr address{};
    EXPECT_EQ(::inet_pton(AF_INET, dotted.c_str(), &address), 1);
    std::uint32_t value = 0;
    std::memcpy(&value, &address, 4);
    return value;
}

std::string dotted(std::uint32_t wire) {
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &wire, text.data(), text.size());
    return text.data();
}

std::string flow_key(const CapturedPacket& p) {
    return std::string(p.is_udp ? "udp " : "tcp ") + dotted(p.src_ip) + ":" +
           std::to_string(p.src_port) + " > " + dotted(p.dst_ip) + ":" + std::to_string(p.dst_port);
}

// The JSON object is const here, and its operator[] then requires the key to exist, so a new
// fixture has to carry all six.
void expect_packet(const CapturedPacket& packet, const nlohmann::json& oracle) {
    EXPECT_EQ(packet.timestamp_us, oracle["timestamp_us"].get<std::uint64_t>());
    EXPECT_EQ(packet.src_ip, wire_address(oracle["src"]));
    EXPECT_EQ(packet.dst_ip, wire_address(oracle["dst"]));
    EXPECT_EQ(packet.src_port, oracle["src_port"].get<int>());
    EXPECT_EQ(packet.dst_port, oracle["dst_port"].get<int>());
    EXPECT_EQ(packet.is_udp, oracle["is_udp"].get<bool>());
}

TEST_P(RecordedCaptures, MatchWhatTsharkSaw) {
    const fs::path path = fs::path(ONDREL_CAPTURES_DIR) / GetParam();
    // A missing or empty JSON file makes parse() throw, which gtest reports as a failure of this
    // one fixture.
    const auto oracle = nlohmann::json::parse(std::ifstream(path.string() + ".expect.json"));
    const auto capture = read_capture_file(path);
    ASSERT_TRUE(capture) << capture.error();

    EXPECT_EQ(capture_format_name(capture->format), oracle["format"].get<std::string>());
    EXPECT_EQ(capture->frame_count, oracle["frames"].get<std::uint64_t>());
    std::size_t tcp = 0;
    std::size_t udp = 0;
    for (const auto& packet : capture->packets) (packet.is_udp ? udp : tcp) += 1;
    EXPECT_EQ(tcp, oracle["ipv4_payload_packets"]["tcp"].get<std::size_t>());
    EXPECT_EQ(udp, oracle["ipv4_payload_packets"]["udp"].get<std::size_t>());
    std::map<std::string, std::size_t> flows;
    for (const auto& packet : capture->packets) flows[flow_key(packet)] += 1;
    EXPECT_EQ(flows, (oracle["payload_packets_by_flow"].get<std::map<std::string, std::size_t>>()));
    ASSERT_FALSE(capture->packets.empty());
    expect_packet(capture->packets.front(), oracle["first_payload_packet"]);
    expect_packet(capture->packets.back(), oracle["last_payload_packet"]);

    // The RTSP dialogue opens the file whenever the capture has one.
    if (!oracle["rtsp_messages"].empty()) {
        const auto& first = capture->packets.front();
        // Takes the 8 characters of "OPTIONS " with the space, so the first payload of a fixture
        // that lists RTSP messages must be at least that long.
        const std::string start(first.payload.begin(), first.payload.begin() + 8);
        EXPECT_EQ(start, "OPTIONS ");
        EXPECT_EQ(first.dst_port, oracle["rtsp_port"].get<int>());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedCaptures,
                         ::testing::Values("h264-tcp-interleaved.pcap", "h264-udp.pcapng",
                                           "h265-tcp-interleaved.pcap", "h264-digest-auth.pcap",
                                           "h264-udp-no-rtsp.pcap", "h264-udp-loss.pcap"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "h264-udp.pcapng" becomes "h264_udp_pcapng". Names must stay
                             // unique after that: two files that differ only in punctuation would
                             // clash.
                             std::string name = param_info.param;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace ondrel::pcap
