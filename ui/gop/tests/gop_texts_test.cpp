/*
 * Checks the texts and choices behind the codec rows and the frame inspector as plain values, with
 * no window or drawing. Two builders supply the data: full_spec fills in a whole session, and unit
 * makes a frame whose numbers follow from its index. The codec test compares all eight rows once,
 * then alters a new copy for each case and looks at the one row it names. The inspector tests go
 * from picking a frame to its five values, its warning lines and its status badge. Expected
 * strings depend on the builders' numbers, so a change there must be carried into the tables.
 */
#include "gop_texts.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/i18n/keys.hpp"

namespace ondrel::gop {
namespace {

model::StreamSession loaded() {
    model::StreamSession s = model::StreamSession::empty();
    s.source = model::ProbeSource::Sample{"test"};
    return s;
}

// Everything known, as a 1080p H.264 camera reports it.
model::StreamSession full_spec() {
    model::StreamSession s = loaded();
    model::VideoStreamSpec& v = s.video_spec;
    v.codec = "H264";
    v.width = 1920;
    v.height = 1080;
    v.profile = "High";
    v.level = "4.1";
    v.chroma_format = "4:2:0";
    // Differs from the 8 that a missing depth falls back to, so the case that clears it can tell
    // the fallback from the stored value.
    v.bit_depth = 10;
    v.fps_estimate = 25.0;
    v.ref_frames = 4;
    v.parameter_sets = {"SPS", "PPS"};
    // The two flags are opposites, so a row that swapped the SDP and in-band marks would fail.
    v.sps_in_sdp = true;
    v.sps_in_band = false;
    v.idr_count = 3;
    v.gop_frames = 50;
    v.gop_ms = 2000.0;
    v.corrupted_frames = 7;
    v.total_frames = 150;
    // 2048 / 1024 gives the "2.0 KB" of the last row. Only the length matters there, which is why
    // the size cases below just resize the buffer.
    s.annex_b.assign(2048, 0);
    return s;
}

TEST(CodecSpecValues, EveryRowWithAndWithoutItsValue) {
    EXPECT_EQ(codec_spec_values(full_spec()),
              (std::array<std::string, 8>{"H264", "1920\u00d71080", "High / 4.1",
                                          "4:2:0 \u00b7 10-bit", "25.00 fps \u00b7 4 ref",
                                          "SPS + PPS (SDP: \u2713, In-Band: \u2014)",
                                          "50f / 2.00s (3 IDRs \u00b7 7/150)", "2.0 KB"}));

    // `row` is the position in the array of eight: 0 codec, 1 size, 2 profile and level, 3 chroma
    // and depth, 4 rate and references, 5 parameter sets, 6 GOP, 7 Annex B size. A row with two
    // parts puts a dash only in place of the missing one, except for the depth and the GOP
    // duration, which fall back to 8 and 0.00.
    const struct {
        const char* name;
        std::function<void(model::StreamSession&)> change;
        std::size_t row;
        const char* want;
    } cases[] = {
        {"codec as stored, empty too", [](auto& s) { s.video_spec.codec.clear(); }, 0, ""},
        {"no height", [](auto& s) { s.video_spec.height.reset(); }, 1, "\u2014"},
        {"no level", [](auto& s) { s.video_spec.level.reset(); }, 2, "High / \u2014"},
        {"neither", [](auto& s) { s.video_spec.profile.reset(), s.video_spec.level.reset(); }, 2,
         "\u2014 / \u2014"},
        {"missing depth is 8", [](auto& s) { s.video_spec.bit_depth.reset(); }, 3,
         "4:2:0 \u00b7 8-bit"},
        {"missing chroma", [](auto& s) { s.video_spec.chroma_format.reset(); }, 3,
         "\u2014 \u00b7 10-bit"},
        {"missing fps", [](auto& s) { s.video_spec.fps_estimate.reset(); }, 4,
         "\u2014 \u00b7 4 ref"},
        {"fps rounds to two places", [](auto& s) { s.video_spec.fps_estimate = 29.97002997; }, 4,
         "29.97 fps \u00b7 4 ref"},
        {"missing refs", [](auto& s) { s.video_spec.ref_frames.reset(); }, 4,
         "25.00 fps \u00b7 \u2014 ref"},
        {"in band only, with a VPS",
         [](auto& s) {
             s.video_spec.parameter_sets = {"VPS", "SPS", "PPS"};
             s.video_spec.sps_in_sdp = false;
             s.video_spec.sps_in_band = true;
         },
         5, "VPS + SPS + PPS (SDP: \u2014, In-Band: \u2713)"},
        {"no parameter sets", [](auto& s) { s.video_spec.parameter_sets.clear(); }, 5,
         "\u2014 (SDP: \u2713, In-Band: \u2014)"},
        {"GOP length without duration", [](auto& s) { s.video_spec.gop_ms.reset(); }, 6,
         "50f / 0.00s (3 IDRs \u00b7 7/150)"},
        {"no GOP length", [](auto& s) { s.video_spec.gop_frames.reset(); }, 6,
         "\u2014 (3 IDRs \u00b7 7/150)"},
        {"no Annex B", [](auto& s) { s.annex_b.clear(); }, 7, "\u2014"},
        {"1023 bytes", [](auto& s) { s.annex_b.resize(1023); }, 7, "1023 B"},
        {"1024 bytes", [](auto& s) { s.annex_b.resize(1024); }, 7, "1.0 KB"},
        {"1075 bytes rounds 1.0498 down", [](auto& s) { s.annex_b.resize(1075); }, 7, "1.0 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so one case's cleared fields don't reach the next.
        model::StreamSession s = full_spec();
        c.change(s);
        EXPECT_EQ(codec_spec_values(s)[c.row], c.want);
    }
}

// The values scale with the index: unit(3) has timestamp 3 × 3600 = 10800 and offset 3 × 40.04 =
// 120.12 ms, shown as "+120.1 ms".
model::AccessUnitFrame unit(std::uint64_t index) {
    model::AccessUnitFrame f;
    f.index = index;
    f.rtp_timestamp = 3600 * static_cast<std::uint32_t>(index);
    f.offset_ms = 40.04 * static_cast<double>(index);
    f.kind = model::FrameKind::PredictedP;
    f.total_bytes = 1536;
    f.packet_count = 2;
    f.nal_summary = "FU-A(1) x2";
    return f;
}

// The selection is a frame's index; a session read from a file may have
// gaps in its indices.
TEST(FrameInspector, InspectedFrameIsTheSelectedIndexElseTheFirst) {
    // Index 5 sits at position 2 and index 6 at position 3, so a lookup by position would return
    // the wrong frame or run past the end.
    const std::vector<model::AccessUnitFrame> frames{unit(0), unit(1), unit(5), unit(6)};
    const struct {
        std::optional<std::uint64_t> selected;
        const model::AccessUnitFrame* want;
    } cases[] = {
        {std::nullopt, &frames[0]},
        {1, &frames[1]},
        {5, &frames[2]},
        {6, &frames[3]},
        {2, &frames[0]},  // no such frame: a position is no index
        {7, &frames[0]},  // beyond the list, after a shorter session was loaded
        {UINT64_MAX, &frames[0]},
    };
    // Compares addresses, not contents: the result must point into `frames` itself, and so is
    // valid only as long as that vector is.
    for (const auto& c : cases) EXPECT_EQ(inspected_frame(frames, c.selected), c.want);
    // With no frames there is no first one to fall back to, so callers have to handle null.
    EXPECT_EQ(inspected_frame({}, 0), nullptr);
}

TEST(FrameInspector, RowsBadgesAndWarnings) {
    // Seven packet ids and three warnings are each one more than is shown: the values stop at p6
    // and the warning lines at the second. The 1536 bytes read as 1536 / 1024 = 1.5 KB.
    model::AccessUnitFrame f = unit(3);
    f.has_parameter_set = true;
    f.packet_ids = {"p1", "p2", "p3", "p4", "p5", "p6", "p7"};
    f.warnings = {"first", "second", "third"};
    EXPECT_EQ(frame_values(f),
              (std::array<std::string, 5>{"+120.1 ms \u00b7 10800", "1536 B (1.5 KB \u00b7 2 RTP)",
                                          "FU-A(1) x2", "SPS + PPS", "p1, p2, p3, p4, p5, p6"}));
    EXPECT_EQ(frame_warning_lines(f), (std::vector<std::string>{"! first", "! second"}));

    // A frame without a parameter set of its own reads "Inherited", while missing packet ids give
    // an empty string and not a dash.
    model::AccessUnitFrame bare = unit(0);
    EXPECT_EQ(frame_values(bare)[0], "+0.0 ms \u00b7 0");
    EXPECT_EQ(frame_values(bare)[3], "Inherited");
    EXPECT_EQ(frame_values(bare)[4], "");
    EXPECT_TRUE(frame_warning_lines(bare).empty());

    // All four combinations of the flags. A frame's own loss outranks the cascade, so the first
    // two rows expect the same badge.
    const struct {
        bool loss, cascade;
        FrameStatus want;
    } statuses[] = {
        {true, true, {i18n::keys::gop_badge_loss, ecomp::Tone::Danger}},
        {true, false, {i18n::keys::gop_badge_loss, ecomp::Tone::Danger}},
        {false, true, {i18n::keys::gop_badge_cascade, ecomp::Tone::Warning}},
        {false, false, {i18n::keys::gop_badge_clean, ecomp::Tone::Success}},
    };
    // Reuses one frame, which works because both flags are set in each round. A failure prints
    // them as two digits, such as 10 for loss without cascade.
    for (const auto& c : statuses) {
        bare.local_loss = c.loss;
        bare.gop_corrupted = c.cascade;
        EXPECT_EQ(frame_status(bare), c.want) << c.loss << c.cascade;
    }
}

}  // namespace
}  // namespace ondrel::gop
