/*
 * Tests the SPS parsers and the bit reader beneath them on literal bytes, on data files and on
 * units built bit by bit. For the built units, a params struct holds the field values, h264_sps or
 * h265_sps writes them through BitWriter, and the parser has to return the expected SpsInfo or
 * nothing. The default params describe a 1920x1080 picture, so a table row states only what
 * differs. The writers have to keep the exact field order of the codec syntax, since one bit too
 * many or too few shifts everything after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/media/sps.hpp>
#include <ondrel/media/sps_bit_reader.hpp>

#include "rtp_test_support.hpp"

// Cases name only the fields they change with designated initializers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ondrel::media {

namespace {

using testing::Bytes;

// Collects fields most significant bit first. Call nal() last and only once, because it adds the
// stop bit and the fill bits to the same buffer.
class BitWriter {
  public:
    // Writes the low count bits of value and ignores higher ones, so bits(5, 4) gives 0101. The
    // count may be at most 64, as a larger shift would be undefined.
    void bits(std::uint64_t value, unsigned count) {
        for (unsigned i = count; i-- > 0;) bit((value >> i) & 1);
    }
    // Unsigned Exp-Golomb: value + 1 in binary, preceded by one zero for each bit after its first.
    // For 3 the code is 4, binary 100, so length is 2 and the output is 00100.
    void ue(std::uint32_t value) {
        // The sum is 64 bits wide so that 0xFFFFFFFF + 1 does not wrap to 0.
        const std::uint64_t code = std::uint64_t{value} + 1;
        unsigned length = 0;
        while ((code >> length) > 1) ++length;
        bits(0, length);
        bits(code, length + 1);
    }
    // Maps signed values to unsigned codes: 0, 1, -1, 2, -2 become 0, 1, 2, 3, 4. Thus -8 is
    // written as ue(16).
    void se(std::int32_t value) {
        ue(value > 0 ? static_cast<std::uint32_t>(2 * value - 1)
                     : static_cast<std::uint32_t>(-2 * value));
    }
    // Finishes with the RBSP stop bit and inserts emulation-prevention bytes.
    Bytes nal(Bytes header) {
        bit(1);
        while (count_ % 8) bit(0);
        unsigned zeros = 0;
        for (auto byte : rbsp_) {
            // After two zero bytes, a byte from 0 to 3 gets a 3 put before it: 00 00 01 becomes 00
            // 00 03 01. The count restarts there, and the byte itself then counts if it is zero.
            // Header bytes aren't counted, which is fine for the headers used here because they
            // end in a nonzero byte.
            if (zeros >= 2 && byte <= 3) {
                header.push_back(3);
                zeros = 0;
            }
            header.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return header;
    }

  private:
    // Expects 0 or 1. A fresh zero byte is added at each multiple of eight bits, so back() is
    // valid and the bit only has to be ORed in. Bit 0 of the stream lands in the top position, 7.
    void bit(unsigned b) {
        if (count_ % 8 == 0) rbsp_.push_back(0);
        rbsp_.back() |= static_cast<std::uint8_t>(b << (7 - count_ % 8));
        ++count_;
    }
    Bytes rbsp_;
    std::size_t count_ = 0;
};

// The defaults give (119 + 1) * 16 = 1920 columns and (67 + 1) * 16 = 1088 rows. The bottom crop
// of 4 units, each two rows in 4:2:0, brings the height to 1080.
struct H264Params {
    std::uint8_t profile_idc = 100;
    // 0x40 sets constraint_set1_flag, which is what makes the tests expect "Constrained Baseline"
    // instead of "Baseline" for profile 66.
    std::uint8_t constraints = 0;
    std::uint8_t level_idc = 40;
    std::uint32_t chroma_format_idc = 1;
    // Used for luma and chroma alike. The tests expect the value to be cut to eight bits, raised
    // by 8 and capped at 255: 257 becomes 1 + 8 = 9, while 250 becomes 258 and is held at 255.
    std::uint32_t bit_depth_minus8 = 0;
    bool scaling_matrix = false;
    std::uint32_t poc_type = 0;
    std::uint32_t poc_cycle = 0;
    std::uint32_t ref_frames = 4;
    std::uint32_t width_mbs_minus1 = 119;
    std::uint32_t height_units_minus1 = 67;
    bool frame_mbs_only = true;
    // Left, right, top, bottom, in crop units and not in pixels. All zeros means that no crop
    // fields are written.
    std::array<std::uint32_t, 4> crop = {0, 0, 0, 4};
    // Without a value the whole VUI part is left out, so no frame rate can be read.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> timing;  // units, scale
};

Bytes h264_sps(const H264Params& p) {
    BitWriter w;
    w.bits(p.profile_idc, 8);
    w.bits(p.constraints, 8);
    w.bits(p.level_idc, 8);
    w.ue(0);
    // Baseline, Main and Extended carry no chroma or depth fields, so the parser has to fall back
    // to 4:2:0 and 8 bits for them. Other profile numbers, such as 118, do get these fields here.
    if (p.profile_idc != 66 && p.profile_idc != 77 && p.profile_idc != 88) {
        w.ue(p.chroma_format_idc);
        if (p.chroma_format_idc == 3) w.bits(0, 1);
        w.ue(p.bit_depth_minus8);
        w.ue(p.bit_depth_minus8);
        w.bits(0, 1);
        w.bits(p.scaling_matrix, 1);
        if (p.scaling_matrix) {
            // List 0 with a delta that makes next 0 (rest implied), list 6 explicit, others absent.
            w.bits(1, 1);
            w.se(-8);
            for (int i = 1; i < 6; ++i) w.bits(0, 1);
            w.bits(1, 1);
            // Starting from 8, the deltas -3 and 3 move the scale between 5 and 8. It never
            // reaches 0, so all 64 values have to be read.
            for (int i = 0; i < 64; ++i) w.se(i % 2 ? 3 : -3);
            // 4:4:4 has twelve scaling lists, the other formats eight. A parser using the wrong
            // count would lose its place in the bits that follow.
            for (int i = 7; i < (p.chroma_format_idc == 3 ? 12 : 8); ++i) w.bits(0, 1);
        }
    }
    w.ue(0);
    w.ue(p.poc_type);
    // Type 0 adds one field, type 1 the block below, and type 2 nothing.
    if (p.poc_type == 0) w.ue(2);
    if (p.poc_type == 1) {
        w.bits(0, 1);
        w.se(-3);
        w.se(5);
        w.ue(p.poc_cycle);
        // No more than 256 offsets are written whatever the count says. The row with 257 therefore
        // announces one entry more than it carries, and it expects no result.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(p.poc_cycle, 256); ++i) w.se(1);
    }
    w.ue(p.ref_frames);
    w.bits(0, 1);
    w.ue(p.width_mbs_minus1);
    w.ue(p.height_units_minus1);
    w.bits(p.frame_mbs_only, 1);
    // This flag exists only when the stream may hold field-coded pictures, so the interlaced row
    // has one bit more here.
    if (!p.frame_mbs_only) w.bits(1, 1);
    w.bits(1, 1);
    const bool cropping = p.crop != std::array<std::uint32_t, 4>{0, 0, 0, 0};
    w.bits(cropping, 1);
    if (cropping) {
        for (auto c : p.crop) w.ue(c);
    }
    w.bits(p.timing.has_value(), 1);
    // Most optional VUI parts ahead of the timing are switched on, so the parser has to step over
    // each by its exact length to find the two timing numbers.
    if (p.timing) {
        w.bits(1, 1);    // aspect ratio info
        // The value 255 means that width and height of the sample aspect ratio follow, 16 bits
        // each; the next line writes them as 1:1.
        w.bits(255, 8);  // extended SAR
        w.bits(0x00010001, 32);
        w.bits(0, 1);  // overscan
        w.bits(1, 1);  // video signal type
        w.bits(5, 4);
        w.bits(1, 1);
        w.bits(0x010101, 24);
        w.bits(1, 1);  // chroma loc
        w.ue(0);
        w.ue(0);
        w.bits(1, 1);
        w.bits(p.timing->first, 32);
        w.bits(p.timing->second, 32);
        // The unit stops after the timing fields, so a parser must not need the later VUI fields
        // to report a frame rate.
        w.bits(1, 1);
    }
    return w.nal({0x67});
}

// The picture size is in samples here, not in macroblocks. The window removes 4 units of two rows
// from 1088 to give 1080, and level 123 is 30 times 4.1.
struct H265Params {
    std::uint8_t profile_idc = 1;
    bool high_tier = false;
    std::uint8_t level_idc = 123;
    unsigned sub_layers_minus1 = 0;
    std::uint32_t chroma_format_idc = 1;
    std::uint32_t width = 1920;
    std::uint32_t height = 1088;
    std::array<std::uint32_t, 4> window = {0, 0, 0, 4};
    std::uint32_t bit_depth_minus8 = 0;
};

Bytes h265_sps(const H265Params& p) {
    BitWriter w;
    w.bits(0, 4);
    // Three bits hold at most 7, the value used by the "seven sub-layers" row.
    w.bits(p.sub_layers_minus1, 3);
    w.bits(1, 1);
    w.bits(0, 2);
    w.bits(p.high_tier, 1);
    w.bits(p.profile_idc, 5);
    w.bits(0x60000000, 32);
    w.bits(0x900000000000ull, 48);
    w.bits(p.level_idc, 8);
    if (p.sub_layers_minus1 > 0) {
        // Each sub-layer has two flags, profile present and level present. The first sub-layer
        // sets both and the others only the level, so the parser meets entries of different
        // length.
        for (unsigned i = 0; i < p.sub_layers_minus1; ++i) w.bits(i == 0 ? 0b11 : 0b01, 2);
        // Once there is a sub-layer, the flags are filled up to eight pairs, which makes 16 bits
        // in all.
        for (unsigned i = p.sub_layers_minus1; i < 8; ++i) w.bits(0, 2);
        for (unsigned i = 0; i < p.sub_layers_minus1; ++i) {
            // The sub-layer profile takes 88 bits, split into 24 and 64 because bits() takes at
            // most 64. With two sub-layers the parser has to skip 16 + 88 + 8 + 8 = 120 bits
            // before the next field. Being almost all ones, the filler would spoil the later
            // fields if it were read as one of them.
            if (i == 0) w.bits(0x7FFFFF, 88 - 64), w.bits(0xFFFFFFFFFFFFFFFFull, 64);
            w.bits(0xAA, 8);
        }
    }
    w.ue(0);
    w.ue(p.chroma_format_idc);
    if (p.chroma_format_idc == 3) w.bits(0, 1);
    w.ue(p.width);
    w.ue(p.height);
    const bool window = p.window != std::array<std::uint32_t, 4>{0, 0, 0, 0};
    w.bits(window, 1);
    if (window) {
        for (auto c : p.window) w.ue(c);
    }
    w.ue(p.bit_depth_minus8);
    w.ue(p.bit_depth_minus8);
    // The two header bytes give type 33, an SPS, since 0x42 >> 1 is 33. Nothing follows the bit
    // depths, so these units carry no timing.
    return w.nal({0x42, 0x01});
}

SpsInfo h264_info(std::string profile, std::string level, std::uint32_t width, std::uint32_t height,
                  std::string chroma, std::uint8_t depth, std::optional<double> fps,
                  std::uint32_t refs) {
    return {
        "H264", std::move(profile), std::move(level), width, height, std::move(chroma), depth, fps,
        refs};
}

SpsInfo h265_info(std::string profile, std::string level, std::uint32_t width, std::uint32_t height,
                  std::string chroma, std::uint8_t depth) {
    return {"H265", std::move(profile), std::move(level), width, height, std::move(chroma),
            depth,  std::nullopt,       std::nullopt};
}

TEST(Sps, ExampleTraceSps) {
    // The sequence 00 00 03 occurs twice, both times after the size fields. The frame rate can
    // only come out as 25 if those inserted bytes are dropped.
    const Bytes sps = {0x67, 0x64, 0x00, 0x28, 0xAC, 0xD9, 0x40, 0x78, 0x02,
                       0x27, 0xE5, 0xC0, 0x44, 0x00, 0x00, 0x03, 0x00, 0x04,
                       0x00, 0x00, 0x03, 0x00, 0xCA, 0x3C, 0x60, 0xC6, 0x58};
    EXPECT_EQ(parse_h264_sps(sps), h264_info("High", "L4.0", 1920, 1080, "4:2:0", 8, 25.0, 4));
    Bytes with_start = {0, 0, 0, 1};
    with_start.insert(with_start.end(), sps.begin(), sps.end());
    EXPECT_EQ(parse_h264_sps(with_start), parse_h264_sps(sps));
    // Cut short: without the VUI tail it still parses without a frame rate;
    // cut inside the size fields it gives nothing.
    auto cut = [&](std::size_t n) { return parse_h264_sps(std::span(sps).first(n)); };
    ASSERT_TRUE(cut(12));
    EXPECT_FALSE(cut(12)->fps_estimate);
    EXPECT_FALSE(cut(8));
    // Tries every length from empty to complete. The results are ignored, because the point is
    // only that no cut makes the parser crash.
    for (std::size_t n = 0; n <= sps.size(); ++n) (void)cut(n);
}

TEST(Sps, EncoderVectors) {
    struct Case {
        const char* file;
        SpsInfo expected;
    };
    const Case cases[] = {
        {"h264_high_1080p25.sps", h264_info("High", "L4.0", 1920, 1080, "4:2:0", 8, 25.0, 4)},
        {"h264_cbaseline_360p30.sps",
         h264_info("Constrained Baseline", "L3.0", 640, 360, "4:2:0", 8, 30.0, 3)},
        {"h264_main_1080i2997.sps", h264_info("Main", "L4.0", 1920, 1080, "4:2:0", 8, 29.97, 4)},
        {"h264_high444_cif25.sps", h264_info("High 4:4:4", "L1.3", 352, 288, "4:4:4", 8, 25.0, 4)},
        {"ffmpeg_main_720p2997.sps", h264_info("Main", "L3.1", 1280, 720, "4:2:0", 8, 29.97, 4)},
        {"h265_main_1080p.sps", h265_info("Main", "ML4.0", 1920, 1080, "4:2:0", 8)},
        {"h265_main10_720p.sps", h265_info("Main 10", "ML3.1", 1280, 720, "4:2:0", 10)},
        {"h265_rext444_cif.sps", h265_info("Range Extensions", "ML2.1", 352, 288, "4:4:4", 12)},
    };
    for (const auto& c : cases) {
        const auto bytes = testing::read_file(c.file);
        // Catches a missing data file here, as read_file returns an empty vector for one, so that
        // it isn't taken for a parser failure.
        ASSERT_FALSE(bytes.empty()) << c.file;
        const auto info =
            c.expected.codec == "H264" ? parse_h264_sps(bytes) : parse_h265_sps(bytes);
        EXPECT_EQ(info, c.expected) << c.file;
        // Each parser refuses the other codec's unit.
        EXPECT_FALSE(c.expected.codec == "H264" ? parse_h265_sps(bytes) : parse_h264_sps(bytes))
            << c.file;
    }
}

TEST(Sps, H264Fields) {
    struct Case {
        const char* name;
        H264Params params;
        // An empty value means that the parser has to refuse the unit.
        std::optional<SpsInfo> expected;
    };
    // Covers rows that differ from the defaults only in ways that leave the picture alone. The
    // rate is scale / (2 * units): 60000 / 2002 gives 29.97 and 200 / 14 gives 14.29. Rates of 1
    // and 240 are kept, while 3 / 4 = 0.75 and 600000 / 2002 = 299.7 are dropped.
    const auto full_hd = [](std::optional<double> fps) {
        return h264_info("High", "L4.0", 1920, 1080, "4:2:0", 8, fps, 4);
    };
    // A vertical crop unit is two rows in 4:2:0, one in the other formats, and doubles for
    // interlaced: 34 * 32 = 1088 rows less 2 * 4 gives 1080. The side crops of 480 units remove 2
    // * 480 * 2 = 1920 columns, leaving none. A width of 1024 * 16 = 16384 is the largest
    // accepted, and 2^28 macroblocks would wrap to 0 in 32 bits.
    const Case cases[] = {
        {"120x68 MBs cropped by 4 rows of chroma", {}, full_hd(std::nullopt)},
        {"29.97 fps", {.timing = std::pair{1001u, 60000u}}, full_hd(29.97)},
        {"299.7 fps dropped", {.timing = std::pair{1001u, 600000u}}, full_hd(std::nullopt)},
        {"240 fps kept", {.timing = std::pair{1u, 480u}}, full_hd(240.0)},
        {"1 fps kept", {.timing = std::pair{1u, 2u}}, full_hd(1.0)},
        {"below 1 fps dropped", {.timing = std::pair{2u, 3u}}, full_hd(std::nullopt)},
        {"zero time scale", {.timing = std::pair{1u, 0u}}, full_hd(std::nullopt)},
        {"fps rounds to two decimals", {.timing = std::pair{7u, 200u}}, full_hd(14.29)},
        {"constrained baseline",
         {.profile_idc = 66, .constraints = 0x40, .level_idc = 31},
         h264_info("Constrained Baseline", "L3.1", 1920, 1080, "4:2:0", 8, std::nullopt, 4)},
        {"baseline",
         {.profile_idc = 66, .constraints = 0x00},
         h264_info("Baseline", "L4.0", 1920, 1080, "4:2:0", 8, std::nullopt, 4)},
        {"extended",
         {.profile_idc = 88},
         h264_info("Extended", "L4.0", 1920, 1080, "4:2:0", 8, std::nullopt, 4)},
        {"profile 118 reads chroma fields, generic name",
         {.profile_idc = 118},
         h264_info("H.264", "L4.0", 1920, 1080, "4:2:0", 8, std::nullopt, 4)},
        {"high 10",
         {.profile_idc = 110, .bit_depth_minus8 = 2},
         h264_info("High 10", "L4.0", 1920, 1080, "4:2:0", 10, std::nullopt, 4)},
        {"high 4:2:2 crops one row per unit",
         {.profile_idc = 122, .chroma_format_idc = 2, .crop = {0, 0, 0, 8}},
         h264_info("High 4:2:2", "L4.0", 1920, 1080, "4:2:2", 8, std::nullopt, 4)},
        {"monochrome",
         {.chroma_format_idc = 0, .crop = {0, 0, 0, 8}},
         h264_info("High", "L4.0", 1920, 1080, "4:0:0", 8, std::nullopt, 4)},
        {"chroma idc 4",
         {.chroma_format_idc = 4, .crop = {0, 0, 0, 8}},
         h264_info("High", "L4.0", 1920, 1080, "unknown", 8, std::nullopt, 4)},
        {"scaling matrix skipped", {.scaling_matrix = true}, full_hd(std::nullopt)},
        {"4:4:4 with 12 scaling lists",
         {.profile_idc = 244, .chroma_format_idc = 3, .scaling_matrix = true, .crop = {0, 0, 0, 8}},
         h264_info("High 4:4:4", "L4.0", 1920, 1080, "4:4:4", 8, std::nullopt, 4)},
        {"bit depth caps at 255",
         {.bit_depth_minus8 = 250},
         h264_info("High", "L4.0", 1920, 1080, "4:2:0", 255, std::nullopt, 4)},
        {"bit depth taken as 8 bits",
         {.bit_depth_minus8 = 257},
         h264_info("High", "L4.0", 1920, 1080, "4:2:0", 9, std::nullopt, 4)},
        {"poc type 1 with 256 cycle entries",
         {.poc_type = 1, .poc_cycle = 256},
         full_hd(std::nullopt)},
        {"poc type 1 with 257 cycle entries", {.poc_type = 1, .poc_cycle = 257}, std::nullopt},
        {"poc type 2", {.poc_type = 2}, full_hd(std::nullopt)},
        {"interlaced 1080i",
         {.height_units_minus1 = 33, .frame_mbs_only = false, .crop = {0, 0, 0, 2}},
         full_hd(std::nullopt)},
        {"left and right crop",
         {.crop = {4, 4, 0, 4}},
         h264_info("High", "L4.0", 1904, 1080, "4:2:0", 8, std::nullopt, 4)},
        {"crop as wide as the picture", {.crop = {480, 480, 0, 0}}, std::nullopt},
        {"crop sum overflows", {.crop = {0xFFFFFFFE, 0, 0, 0}}, std::nullopt},
        {"16384 wide",
         {.width_mbs_minus1 = 1023, .crop = {0, 0, 0, 0}},
         h264_info("High", "L4.0", 16384, 1088, "4:2:0", 8, std::nullopt, 4)},
        {"16400 wide", {.width_mbs_minus1 = 1024, .crop = {0, 0, 0, 0}}, std::nullopt},
        {"huge macroblock count", {.width_mbs_minus1 = 0x0FFFFFFF}, std::nullopt},
        {"height overflows 32 bits",
         {.height_units_minus1 = 0x0FFFFFFE, .frame_mbs_only = false},
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_h264_sps(h264_sps(c.params)), c.expected) << c.name;
    }
}

TEST(Sps, H264RefusesOtherUnits) {
    const Bytes example = h264_sps({});
    struct Case {
        const char* name;
        Bytes nal;
        bool parses;
    };
    Bytes short_start = {0, 0, 1};
    short_start.insert(short_start.end(), example.begin(), example.end());
    Bytes pps = example;
    pps[0] = 0x68;
    // The PPS row differs from a valid unit only in its type byte, so the type alone has to cause
    // the refusal. The last row has four bytes, but dropping the 03 leaves three.
    const Case cases[] = {
        {"three-byte start code", short_start, true},
        {"PPS", pps, false},
        {"three bytes", {0x67, 0x64, 0x00}, false},
        {"empty", {}, false},
        {"start code only", {0, 0, 0, 1}, false},
        {"RBSP of three bytes after stripping", {0x67, 0x00, 0x00, 0x03}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_h264_sps(c.nal).has_value(), c.parses) << c.name;
}

TEST(Sps, H265Fields) {
    struct Case {
        const char* name;
        H265Params params;
        std::optional<SpsInfo> expected;
    };
    // The level is level_idc / 30, so 153 gives 5.1, with M or H for the tier. In 4:2:2 a window
    // unit is two columns but one row: 1 + 1 units take 4 columns and 8 units take 8 rows. The
    // size limit applies after the window, so 16392 passes once 2 * (2 + 2) = 8 columns are
    // removed.
    const Case cases[] = {
        {"main 4.1", {}, h265_info("Main", "ML4.1", 1920, 1080, "4:2:0", 8)},
        {"main 10 level 5.1",
         {.profile_idc = 2, .level_idc = 153},
         h265_info("Main 10", "ML5.1", 1920, 1080, "4:2:0", 8)},
        {"high tier",
         {.profile_idc = 2, .high_tier = true, .level_idc = 153},
         h265_info("Main 10", "HL5.1", 1920, 1080, "4:2:0", 8)},
        {"still picture",
         {.profile_idc = 3},
         h265_info("Main Still Picture", "ML4.1", 1920, 1080, "4:2:0", 8)},
        {"other profile", {.profile_idc = 9}, h265_info("HEVC", "ML4.1", 1920, 1080, "4:2:0", 8)},
        {"sub-layers",
         {.sub_layers_minus1 = 2},
         h265_info("Main", "ML4.1", 1920, 1080, "4:2:0", 8)},
        {"seven sub-layers",
         {.sub_layers_minus1 = 7},
         h265_info("Main", "ML4.1", 1920, 1080, "4:2:0", 8)},
        {"4:4:4 crops by sample",
         {.chroma_format_idc = 3, .window = {0, 0, 0, 8}, .bit_depth_minus8 = 4},
         h265_info("Main", "ML4.1", 1920, 1080, "4:4:4", 12)},
        {"4:2:2",
         {.chroma_format_idc = 2, .window = {1, 1, 0, 8}},
         h265_info("Main", "ML4.1", 1916, 1080, "4:2:2", 8)},
        {"no window",
         {.width = 1280, .height = 720, .window = {0, 0, 0, 0}},
         h265_info("Main", "ML4.1", 1280, 720, "4:2:0", 8)},
        {"window as tall as picture", {.window = {0, 0, 544, 0}}, std::nullopt},
        {"too wide", {.width = 16392, .window = {0, 0, 0, 0}}, std::nullopt},
        {"16384 after crop",
         {.width = 16392, .window = {2, 2, 0, 0}},
         h265_info("Main", "ML4.1", 16384, 1088, "4:2:0", 8)},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_h265_sps(h265_sps(c.params)), c.expected) << c.name;

    const Bytes sps = h265_sps({});
    Bytes start = {0, 0, 0, 1};
    // Two header bytes, 13 bytes up to the level and three inserted 03 bytes make 18. The size
    // fields start after that, so neither of the cuts below reaches them.
    start.insert(start.end(), sps.begin(), sps.begin() + 15);
    EXPECT_FALSE(parse_h265_sps(start));                     // 15 bytes after the start code
    EXPECT_FALSE(parse_h265_sps(std::span(sps).first(16)));  // runs out before the size
    Bytes vps = sps;
    // Type 0x40 >> 1 = 32 is a VPS; everything else in the unit stays valid.
    vps[0] = 0x40;
    EXPECT_FALSE(parse_h265_sps(vps));
}

TEST(SpsBitReader, ExpGolombAndBounds) {
    // 1 | 010 | 011 | 00100 | 0001000 -> ue 0, 1, 2, 3, 7, then 5 zero bits
    const Bytes bytes = {0b10100110, 0b01000001, 0b00000000};
    SpsBitReader r(bytes);
    EXPECT_EQ(r.read_ue(), 0u);
    EXPECT_EQ(r.read_ue(), 1u);
    EXPECT_EQ(r.read_ue(), 2u);
    EXPECT_EQ(r.read_ue(), 3u);
    EXPECT_EQ(r.read_ue(), 7u);
    // The five codes use 1 + 3 + 3 + 5 + 7 = 19 of the 24 bits, so this read takes exactly the
    // rest and the next one has to fail.
    EXPECT_EQ(r.read_bits(5), 0u);
    EXPECT_FALSE(r.read_bits(1));

    const Bytes zeros(5, 0x00);
    SpsBitReader all_zero(zeros);
    EXPECT_FALSE(all_zero.read_ue());  // 32 leading zeros

    const Bytes longest = {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
    SpsBitReader r31(longest);
    EXPECT_EQ(r31.read_ue(), 0xFFFFFFFEu);  // 31 zeros: 2^31 - 1 + (2^31 - 1)
    SpsBitReader cut{std::span<const std::uint8_t>(longest).first(7)};
    EXPECT_FALSE(cut.read_ue());  // the 31 value bits run past the end

    SpsBitReader wide(longest);
    // Reads of 32 bits are the widest allowed. The 33-bit read further down is refused although 64
    // bits are available.
    EXPECT_EQ(wide.read_bits(32), 1u);
    EXPECT_EQ(wide.read_bits(32), 0xFFFFFFFFu);
    EXPECT_FALSE(wide.read_bits(1));
    EXPECT_FALSE(wide.read_se());
    EXPECT_FALSE(wide.skip_scaling_list(16));
    SpsBitReader too_many(longest);
    EXPECT_FALSE(too_many.read_bits(33));

    // A scaling list whose first delta makes next 0 reads one value only.
    const Bytes one_delta = {0b00010001};  // se -8 = ue 16 = 000010001
    SpsBitReader list(one_delta);
    EXPECT_FALSE(list.skip_scaling_list(16));  // needs 9 bits, has 8
    const Bytes one_delta_padded = {0b00001000, 0b10000000};
    SpsBitReader list2(one_delta_padded);
    EXPECT_TRUE(list2.skip_scaling_list(64));
    // The position counts bits. It stands at 9 although the list has 64 entries, which shows that
    // reading stopped after the first delta.
    EXPECT_EQ(list2.position(), 9u);
}

TEST(SpsBitReader, StripEmulationPrevention) {
    struct Case {
        Bytes in;
        Bytes out;
    };
    // A 03 is dropped after two or more zero bytes in a row, so three zeros work as well, while a
    // single zero before it leaves it in place.
    const Case cases[] = {
        {{0x00, 0x00, 0x03, 0x01}, {0x00, 0x00, 0x01}},
        {{0x00, 0x00, 0x03, 0xFF}, {0x00, 0x00, 0xFF}},  // dropped whatever follows
        {{0x00, 0x00, 0x03}, {0x00, 0x00}},
        {{0x00, 0x00, 0x03, 0x03}, {0x00, 0x00, 0x03}},  // count restarts after a dropped byte
        {{0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03}, {0x00, 0x00, 0x00, 0x00, 0x00}},
        {{0x00, 0x01, 0x00, 0x03}, {0x00, 0x01, 0x00, 0x03}},
        {{0x03, 0x00, 0x03}, {0x03, 0x00, 0x03}},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_emulation_prevention(c.in), c.out);
}

}  // namespace
}  // namespace ondrel::media
