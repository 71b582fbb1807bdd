// A capture still being written (tcpdump running) grows while it is imported,
// and its last record is often half written. The import reads the size the
// file had when it was opened, in every pass, and gives what a copy of the
// file's whole records at that moment gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <ondrel/capture/capture_import.hpp>
#include <ondrel/capture/session_build.hpp>
#include <ondrel/model/json_form.hpp>
#include <ondrel/model/summaries.hpp>

#include "capture_replay.hpp"
#include "capture_test_support.hpp"

namespace ondrel::capture {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

constexpr std::size_t kPcapHeader = 24;
// Enough whole records at opening that the reader goes back to the file
// after opening it (it reads its first 256 KB at once).
constexpr std::size_t kRecordsAtOpen = 300;
constexpr std::size_t kRecordsPerGrowth = 100;

// RTP over UDP without signalling, so that the import reads the file twice.
// Every record has the same size.
Bytes rtp_only_capture(std::size_t records, std::size_t& record_size) {
    testing::CaptureWriter w;
    const testing::Endpoint camera{{192, 168, 1, 20}, 6000};
    const testing::Endpoint viewer{{192, 168, 1, 50}, 5000};
    for (std::size_t i = 0; i < records; ++i) {
        w.udp(camera, viewer,
              testing::rtp_packet({.sequence = static_cast<std::uint16_t>(i),
                                   .rtp_timestamp = static_cast<std::uint32_t>(i) * 3600,
                                   .payload = Bytes(1200, 0x41)}),
              static_cast<double>(i) * 40.0);
    }
    Bytes bytes = w.bytes();
    record_size = (bytes.size() - kPcapHeader) / records;
    return bytes;
}

class GrowingFile {
  public:
    GrowingFile(fs::path path, Bytes all) : path_(std::move(path)), all_(std::move(all)) {}
    ~GrowingFile() { fs::remove(path_); }
    const fs::path& path() const { return path_; }
    // Appends what the file lacks to reach `size` bytes of the whole capture.
    void grow_to(std::size_t size) {
        std::ofstream out(path_, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(all_.data() + written_),
                  static_cast<std::streamsize>(size - written_));
        written_ = size;
    }

  private:
    fs::path path_;
    Bytes all_;
    std::size_t written_ = 0;
};

std::string comparable(model::StreamSession session) {
    session.created_at.clear();
    return model::session_to_json(session);
}

TEST(GrowingCapture, EveryPassReadsTheSizeAtOpening) {
    struct Case {
        const char* name;
        std::size_t torn_at_open;  // bytes of a half-written record at opening
        std::size_t torn_later;    // the same after each growth
    };
    const Case cases[] = {
        {"whole records appended", 0, 0},
        {"the writer is mid-record later", 0, 700},
        {"the writer is mid-record at opening", 500, 700},
    };
    std::size_t record = 0;
    const Bytes all = rtp_only_capture(kRecordsAtOpen + 3 * kRecordsPerGrowth, record);
    const Bytes copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(
                                                    kPcapHeader + kRecordsAtOpen * record));
    auto expected = build_capture_session("growing.pcap", copy);
    ASSERT_TRUE(expected) << expected.error();
    ASSERT_EQ(model::total_rtp_packets(*expected), kRecordsAtOpen);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrowingFile file(
            fs::temp_directory_path() / ("ondrel-growing-" + std::to_string(::getpid()) + ".pcap"),
            all);
        file.grow_to(copy.size() + c.torn_at_open);
        std::size_t opened = 0;
        // The writer goes on right after each opening.
        const auto open = [&](std::optional<std::uint64_t> length) {
            auto stream = pcap::CaptureStream::open(file.path(), length);
            ++opened;
            file.grow_to(copy.size() + opened * kRecordsPerGrowth * record + c.torn_later);
            return stream;
        };
        auto replayed = replay_capture("growing.pcap", open);
        ASSERT_TRUE(replayed) << replayed.error();
        EXPECT_EQ(opened, 2u) << "the capture has no signalling: read twice";
        const model::StreamSession session = build_session(std::move(replayed->draft));
        EXPECT_EQ(model::total_rtp_packets(session), kRecordsAtOpen);
        const auto* source = session.source.get_if<model::ProbeSource::PacketCapture>();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->capture_packets, kRecordsAtOpen);
        // Compared whole, but not printed whole: the session is long.
        EXPECT_TRUE(comparable(session) == comparable(*expected));
    }
}

}  // namespace
}  // namespace ondrel::capture
