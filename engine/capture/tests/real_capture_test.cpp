// The recorded loopback captures against the figures tshark and ffprobe gave
// for the same files (recorded beside each capture).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <ondrel/capture/capture_import.hpp>
#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/model/json_form.hpp>
#include <ondrel/text/white_space.hpp>

#include "tool_output.hpp"

namespace ondrel::capture {
namespace {

const std::string kDir = ONDREL_CAPTURES_DIR;

struct Imported {
    model::StreamSession session;
    nlohmann::json expect;
};

Imported import_recording(const std::string& name) {
    std::ifstream in(kDir + "/" + name + ".expect.json");
    Imported result{{}, nlohmann::json::parse(in)};
    auto session = import_capture_file(kDir + "/" + name);
    EXPECT_TRUE(session) << session.error();
    if (session) result.session = std::move(*session);
    return result;
}

std::string expected_level(const nlohmann::json& video) {
    const int level = video.at("level").get<int>();
    if (video.at("codec_name") == "hevc") return fmt::format("ML{}.{}", level / 30, level % 30 / 3);
    return fmt::format("L{}.{}", level / 10, level % 10);
}

class RealCapture : public ::testing::TestWithParam<const char*> {};

TEST_P(RealCapture, AgreesWithTheRecordedFigures) {
    const auto [s, expect] = import_recording(GetParam());
    const auto* source = s.source.get_if<model::ProbeSource::PacketCapture>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->file_name, GetParam());
    EXPECT_EQ(source->format, expect.at("format"));
    EXPECT_EQ(source->capture_packets, expect.at("frames").get<std::uint64_t>());
    EXPECT_EQ(s.metadata.at("capture.format"), expect.at("format"));
    EXPECT_EQ(s.metadata.at("capture.packet_count"),
              std::to_string(expect.at("frames").get<std::uint64_t>()));

    // RTSP transcript: the method, or the status code, of every message.
    std::vector<std::string> transcript;
    for (const auto& message : s.messages) {
        transcript.emplace_back(text::split_white_space(message.method_or_status).at(0));
    }
    EXPECT_EQ(transcript, expect.at("rtsp_messages").get<std::vector<std::string>>());

    // Per-SSRC counts of the media the camera sent. tshark also lists the
    // client's one-packet hole punch (SSRC 0, PT 0, no payload) that a client
    // sends to the server's port; it carries no media, so it is no stream.
    // When the import sees the punch (a capture without signalling takes
    // every datagram that looks like RTP), it counts it on its own.
    std::map<std::uint32_t, const model::RtpStreamMetrics*> metrics;
    for (const auto& m : s.rtp_metrics) metrics[*m.ssrc] = &m;
    std::size_t matched = 0;
    for (const auto& stream : expect.at("rtp_streams")) {
        const auto ssrc = static_cast<std::uint32_t>(
            std::stoul(stream.at("ssrc").get<std::string>(), nullptr, 16));
        const auto found = metrics.find(ssrc);
        if (found == metrics.end()) {
            EXPECT_EQ(ssrc, 0u) << "stream missing";
            if (s.metadata.contains("capture.lone_empty_rtp_packets")) {
                EXPECT_EQ(s.metadata.at("capture.lone_empty_rtp_packets"),
                          std::to_string(stream.at("packets").get<std::uint64_t>()));
            }
            continue;
        }
        ++matched;
        SCOPED_TRACE(stream.at("ssrc").get<std::string>());
        EXPECT_EQ(found->second->packet_count, stream.at("packets").get<std::uint64_t>());
        EXPECT_EQ(found->second->lost_packets, stream.at("lost").get<std::uint64_t>());
        EXPECT_EQ(*found->second->payload_type, stream.at("payload_types").at(0).get<int>());
        // Jitter at the capture's precision, as RFC 3550 gives it over tshark's times.
        if (stream.contains("rfc3550_jitter")) {
            const auto& jitter = stream.at("rfc3550_jitter");
            EXPECT_NEAR(found->second->jitter_ms, jitter.at("final_ms").get<double>(), 1e-3);
            ASSERT_TRUE(found->second->peak_jitter_ms);
            EXPECT_NEAR(*found->second->peak_jitter_ms, jitter.at("peak_ms").get<double>(), 1e-3);
        }
    }
    EXPECT_EQ(matched, s.rtp_metrics.size());

    const auto& video = expect.at("video");
    const model::VideoStreamSpec& spec = s.video_spec;
    EXPECT_EQ(spec.codec, video.at("codec_name") == "hevc" ? "H265" : "H264");
    EXPECT_EQ(spec.profile, video.at("profile").get<std::string>());
    EXPECT_EQ(spec.level, expected_level(video));
    EXPECT_EQ(spec.width, video.at("width").get<std::uint32_t>());
    EXPECT_EQ(spec.height, video.at("height").get<std::uint32_t>());
    EXPECT_EQ(spec.chroma_format, "4:2:0");
    EXPECT_GT(spec.idr_count, 0u);
    EXPECT_GT(spec.total_frames, 0u);
    EXPECT_FALSE(s.annex_b.empty());
    // The frames are the pictures a decoder finds in the received video.
    const testing::TemporaryFile annex_b(spec.codec == "H265" ? "real.h265" : "real.h264",
                                         s.annex_b);
    if (const auto counted = testing::tool_output(
            "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames", "-of", "csv=p=0", annex_b.path()})) {
        EXPECT_EQ(spec.total_frames, std::stoull(*counted));
    }

    // Importing again gives the same session (the creation time aside).
    auto again = import_capture_file(kDir + "/" + GetParam());
    ASSERT_TRUE(again);
    again->created_at = s.created_at;
    EXPECT_TRUE(*again == s);
}

INSTANTIATE_TEST_SUITE_P(Recordings, RealCapture,
                         ::testing::Values("h264-tcp-interleaved.pcap", "h264-udp.pcapng",
                                           "h265-tcp-interleaved.pcap", "h264-digest-auth.pcap",
                                           "h264-udp-no-rtsp.pcap", "h264-udp-loss.pcap",
                                           "h264-tcp-lossy.pcap"),
                         [](const auto& param_info) {
                             std::string name = param_info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(RealCaptureVerdicts, HealthyStreamsAndTheirFaults) {
    struct Case {
        const char* file;
        std::string transport_prefix;
        std::string headline;
        std::vector<std::string> finding_ids;
    };
    const std::string tcp = "RTP/AVP/TCP;unicast;interleaved=0-1;ssrc=";
    const std::string udp = "RTP/AVP;unicast;client_port=";
    const std::vector<Case> cases = {
        {"h264-tcp-interleaved.pcap", tcp, "H264 stream verified healthy", {}},
        {"h264-udp.pcapng", udp, "H264 stream verified healthy", {}},
        {"h265-tcp-interleaved.pcap", tcp, "H265 stream verified healthy", {}},
        {"h264-digest-auth.pcap", tcp, "H264 stream verified healthy", {"rtsp-401-rtsp-4"}},
        // No signalling: the in-band SPS lets the keyframes count, so the
        // stream is not reported as keyframe-less.
        {"h264-udp-no-rtsp.pcap",
         "UDP RTP (No RTSP Signaling in PCAP)",
         "H264 stream verified healthy",
         {}},
        {"h264-udp-loss.pcap", udp, "", {"network-rtp-loss-cascade"}},
        // Retransmitted and reordered segments: TCP repaired them, so no loss.
        {"h264-tcp-lossy.pcap", tcp, "H264 stream verified healthy", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto [s, expect] = import_recording(c.file);
        const model::RtpStreamMetrics& video = s.rtp_metrics.back();
        std::string headline = c.headline;
        if (headline.empty()) {
            const double lost = static_cast<double>(video.lost_packets);
            headline = fmt::format("RTP packet loss ({} lost, {:.2f}%)", video.lost_packets,
                                   lost * 100.0 / (lost + static_cast<double>(video.packet_count)));
        }
        EXPECT_EQ(diagnosis::diagnose_session(s).headline, headline);
        std::vector<std::string> ids;
        for (const auto& f : s.findings) ids.push_back(f.id);
        EXPECT_EQ(ids, c.finding_ids);
        // The Transport of the last SETUP reply, naming the stream's SSRC.
        EXPECT_TRUE(s.transport_used.starts_with(c.transport_prefix)) << s.transport_used;
        if (!s.messages.empty()) {
            EXPECT_NE(s.transport_used.find(fmt::format("ssrc={:08X}", *video.ssrc)),
                      std::string::npos);
        }
        EXPECT_EQ(s.auth_used, !c.finding_ids.empty() && c.finding_ids[0].starts_with("rtsp-401"));
        // 25 fps with a keyframe every second, as the test server encodes.
        EXPECT_EQ(s.video_spec.gop_frames, 25u);
        EXPECT_EQ(s.video_spec.gop_ms, 1000.0);
        EXPECT_EQ(s.video_spec.fps_estimate, 25.0);
        EXPECT_EQ(s.video_spec.corrupted_frames > 0, video.lost_packets > 0);
    }
}

// RTP without signalling, with the client's hole punch (SSRC 0, PT 0, no
// payload) first: the punch is no stream, the first media packet is the first
// RTP, and every access unit's size is what its packets carried.
TEST(RealCaptureWithoutSignalling, FramesAreTheirPacketsAndThePunchIsNoMedia) {
    const auto [s, expect] = import_recording("h264-udp-no-rtsp.pcap");
    ASSERT_EQ(s.rtp_metrics.size(), 1u);
    EXPECT_EQ(s.metadata.at("capture.lone_empty_rtp_packets"), "1");
    const std::uint32_t ssrc = *s.rtp_metrics[0].ssrc;
    EXPECT_NE(ssrc, 0u);
    for (const auto& packet : s.rtp_packets) EXPECT_EQ(packet.ssrc, ssrc);

    ASSERT_FALSE(s.rtp_packets.empty());
    const model::RtpPacketRecord& first = s.rtp_packets.front();
    const auto step = std::find_if(s.handshake.begin(), s.handshake.end(),
                                   [](const auto& h) { return h.stage_label == "First RTP"; });
    ASSERT_NE(step, s.handshake.end());
    EXPECT_EQ(step->summary,
              fmt::format("SSRC {:#010x} \u00b7 PT 96 \u00b7 seq {}", ssrc, first.sequence));
    EXPECT_EQ(step->offset_ms, first.offset_ms);
    EXPECT_GT(step->offset_ms, 0.0);
    EXPECT_EQ(s.video_spec.time_to_first_rtp_ms, first.offset_ms);

    struct Totals {
        std::uint64_t bytes = 0;
        std::uint64_t packets = 0;
        double offset_ms = 0.0;
    };
    std::map<std::uint32_t, Totals> by_timestamp;
    for (const auto& packet : s.rtp_packets) {
        auto [it, inserted] = by_timestamp.try_emplace(packet.rtp_timestamp);
        if (inserted) it->second.offset_ms = packet.offset_ms;
        it->second.bytes += packet.payload_size;
        ++it->second.packets;
    }
    ASSERT_GT(s.access_units.size(), 25u);
    std::set<std::uint64_t> sizes;
    for (const auto& unit : s.access_units) {
        SCOPED_TRACE(unit.index);
        const Totals& totals = by_timestamp.at(unit.rtp_timestamp);
        EXPECT_EQ(unit.total_bytes, totals.bytes);
        EXPECT_EQ(unit.packet_count, totals.packets);
        EXPECT_EQ(unit.offset_ms, totals.offset_ms);
        sizes.insert(unit.total_bytes);
    }
    // Keyframes and predicted frames differ in size: the strip is not flat.
    EXPECT_GT(sizes.size(), 10u);
}

// Every committed capture gives the same session, or the same error, read
// from its file or handed over in memory.
TEST(CaptureImportEntries, FileAndMemoryGiveTheSameSession) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(kDir).parent_path().parent_path();
    std::vector<fs::path> captures;
    for (const fs::path& dir : {root / "testdata/captures", root / "fuzz/capture_import/corpus",
                                root / "fuzz/capture_read/corpus"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".json") && !name.ends_with(".md"))
                captures.push_back(entry.path());
        }
    }
    std::sort(captures.begin(), captures.end());
    ASSERT_GE(captures.size(), 15u);
    for (const fs::path& path : captures) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        auto from_file = import_capture_file(path.string());
        auto from_memory = build_capture_session(path.filename().string(), std::move(bytes));
        ASSERT_EQ(from_file.has_value(), from_memory.has_value());
        if (!from_file) {
            EXPECT_EQ(from_file.error(), from_memory.error());
            continue;
        }
        from_memory->created_at = from_file->created_at;
        EXPECT_EQ(model::session_to_json(*from_file), model::session_to_json(*from_memory));
        EXPECT_TRUE(*from_file == *from_memory);
    }
}

}  // namespace
}  // namespace ondrel::capture
