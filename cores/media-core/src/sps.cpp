/*
 * Reads picture size, chroma format, bit depth, profile and level from H.264 and H.265 sequence
 * parameter sets. Both parsers drop a leading start code, check the NAL type, strip emulation
 * prevention bytes and then read the fields in bitstream order. Since many fields have variable
 * length, even unwanted ones must be read or skipped to reach the next, and a failed read of a
 * needed field gives nullopt, not a partial result. The coded size is then reduced by the cropping
 * offsets in apply_crop, which rejects impossible sizes.
 */
#include <ondrel/media/sps.hpp>

#include <fmt/format.h>
#include <ondrel/media/sps_bit_reader.hpp>

namespace ondrel::media {
namespace {

constexpr std::uint32_t kMaxDimension = 16384;

std::span<const std::uint8_t> without_start_code(std::span<const std::uint8_t> nal) {
    if (nal.size() >= 4 && nal[0] == 0 && nal[1] == 0 && nal[2] == 0 && nal[3] == 1) {
        return nal.subspan(4);
    }
    if (nal.size() >= 3 && nal[0] == 0 && nal[1] == 0 && nal[2] == 1) return nal.subspan(3);
    return nal;
}

const char* chroma_format_name(std::uint32_t idc) {
    switch (idc) {
        case 0:
            return "4:0:0";
        case 1:
            return "4:2:0";
        case 2:
            return "4:2:2";
        case 3:
            return "4:4:4";
        default:
            return "unknown";
    }
}

// The decoded value is taken as 8 bits and the sum saturates at 255.
std::uint8_t bit_depth_of(std::uint32_t minus8) {
    const std::uint32_t sum = (minus8 & 0xFF) + 8;
    return static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
}

// (a + b) * unit in 32 bits, saturating the product to 0xFFFFFFFF.
std::uint32_t crop_size(std::uint32_t a, std::uint32_t b, std::uint32_t unit) {
    const std::uint64_t product = std::uint64_t{static_cast<std::uint32_t>(a + b)} * unit;
    return product > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(product);
}

struct CroppedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::optional<CroppedSize> apply_crop(std::uint32_t full_width, std::uint32_t full_height,
                                      std::uint32_t crop_width, std::uint32_t crop_height) {
    // A crop as large as the picture is refused, so the subtraction can't wrap and neither side
    // becomes 0. The size limit is tested on the cropped result.
    if (crop_width >= full_width || crop_height >= full_height) return std::nullopt;
    CroppedSize size{full_width - crop_width, full_height - crop_height};
    if (size.width > kMaxDimension || size.height > kMaxDimension) return std::nullopt;
    return size;
}

// Profiles whose H.264 SPS carries chroma format, bit depths and scaling matrices. A profile
// missing here would have those bits read as the fields that follow.
bool has_chroma_extension(std::uint8_t profile_idc) {
    switch (profile_idc) {
        case 44:
        case 83:
        case 86:
        case 100:
        case 110:
        case 118:
        case 122:
        case 128:
        case 134:
        case 135:
        case 138:
        case 139:
        case 244:
            return true;
        default:
            return false;
    }
}

std::string h264_profile_name(std::uint8_t profile_idc, std::uint8_t constraints) {
    switch (profile_idc) {
        case 66:
            // 0x40 is constraint_set1_flag, which together with profile 66 marks Constrained
            // Baseline.
            return (constraints & 0x40) ? "Constrained Baseline" : "Baseline";
        case 77:
            return "Main";
        case 88:
            return "Extended";
        case 100:
            return "High";
        case 110:
            return "High 10";
        case 122:
            return "High 4:2:2";
        case 244:
            return "High 4:4:4";
        default:
            return "H.264";
    }
}

std::string h265_profile_name(std::uint8_t profile_idc) {
    switch (profile_idc) {
        case 1:
            return "Main";
        case 2:
            return "Main 10";
        case 3:
            return "Main Still Picture";
        case 4:
            return "Range Extensions";
        default:
            return "HEVC";
    }
}

// Reads the fields of an H.264 SPS after the three fixed bytes; any failed
// read ends the parse.
std::optional<SpsInfo> read_h264_sps(SpsBitReader& r, std::uint8_t profile_idc) {
    if (!r.read_ue()) return std::nullopt;  // seq_parameter_set_id
    // Profiles without these fields mean 4:2:0 at 8 bits, so the defaults stand for them.
    std::uint32_t chroma_format_idc = 1;
    bool separate_planes = false;
    std::uint32_t bit_depth_minus8 = 0;
    if (has_chroma_extension(profile_idc)) {
        auto chroma = r.read_ue();
        if (!chroma) return std::nullopt;
        chroma_format_idc = *chroma;
        if (chroma_format_idc == 3) {
            auto separate = r.read_flag();
            if (!separate) return std::nullopt;
            separate_planes = *separate;
        }
        auto depth = r.read_ue();
        // The second value is the chroma bit depth, read only to get past it; the reported depth
        // is the luma one. The skipped bit is the transform bypass flag.
        if (!depth || !r.read_ue() || !r.skip_bits(1)) return std::nullopt;
        bit_depth_minus8 = *depth;
        auto matrix = r.read_flag();
        if (!matrix) return std::nullopt;
        if (*matrix) {
            // Six 4x4 lists of 16 entries come first, then 8x8 lists of 64: two of them, or six
            // for 4:4:4.
            const unsigned lists = chroma_format_idc == 3 ? 12 : 8;
            for (unsigned i = 0; i < lists; ++i) {
                auto present = r.read_flag();
                if (!present) return std::nullopt;
                if (*present && !r.skip_scaling_list(i < 6 ? 16 : 64)) return std::nullopt;
            }
        }
    }
    if (!r.read_ue()) return std::nullopt;  // log2_max_frame_num_minus4
    auto poc_type = r.read_ue();
    if (!poc_type) return std::nullopt;
    // Type 2 carries no fields of its own, so it needs no branch.
    if (*poc_type == 0) {
        if (!r.read_ue()) return std::nullopt;
    } else if (*poc_type == 1) {
        if (!r.skip_bits(1) || !r.skip_se() || !r.skip_se()) return std::nullopt;
        auto cycle = r.read_ue();
        // Limits the loop below, whose count comes straight from the stream.
        if (!cycle || *cycle > 256) return std::nullopt;
        for (std::uint32_t i = 0; i < *cycle; ++i) {
            if (!r.skip_se()) return std::nullopt;
        }
    }
    auto ref_frames = r.read_ue();
    if (!ref_frames || !r.skip_bits(1)) return std::nullopt;
    auto width_mbs_minus1 = r.read_ue();
    // Each read runs only if the one before it succeeded, so the single check of frame_mbs_only
    // covers all three.
    auto height_units_minus1 = width_mbs_minus1 ? r.read_ue() : std::nullopt;
    auto frame_mbs_only = height_units_minus1 ? r.read_flag() : std::nullopt;
    if (!frame_mbs_only) return std::nullopt;
    if (!*frame_mbs_only && !r.skip_bits(1)) return std::nullopt;  // mb_adaptive_frame_field
    if (!r.skip_bits(1)) return std::nullopt;                      // direct_8x8_inference
    auto cropping = r.read_flag();
    if (!cropping) return std::nullopt;
    std::uint32_t crop[4] = {0, 0, 0, 0};  // left, right, top, bottom
    if (*cropping) {
        for (auto& value : crop) {
            auto read = r.read_ue();
            if (!read) return std::nullopt;
            value = *read;
        }
    }

    const std::uint64_t width_mbs = std::uint64_t{*width_mbs_minus1} + 1;
    const std::uint64_t height_units = std::uint64_t{*height_units_minus1} + 1;
    // 0x0FFFFFFF * 16 is 0xFFFFFFF0, so the width fits in 32 bits. The height may be doubled as
    // well and gets its own check in 64 bits.
    if (width_mbs > 0x0FFFFFFF || height_units > 0x0FFFFFFF) return std::nullopt;
    // Without frame_mbs_only a height unit covers a macroblock row in each of two fields, 32 lines
    // instead of 16.
    const std::uint32_t field_factor = *frame_mbs_only ? 1 : 2;
    const std::uint64_t full_height = height_units * 16 * field_factor;
    if (full_height > 0xFFFFFFFFu) return std::nullopt;
    const auto full_width = static_cast<std::uint32_t>(width_mbs * 16);

    std::uint32_t unit_x = 1;
    std::uint32_t unit_y = field_factor;
    // Crop offsets count chroma samples, and field coding doubles the vertical step. For 4:2:0
    // frames, 68 height units give 1088 lines; a bottom offset of 4 times 2 takes off 8, leaving
    // 1080.
    if (chroma_format_idc != 0 && !separate_planes) {
        unit_x = (chroma_format_idc == 1 || chroma_format_idc == 2) ? 2 : 1;
        unit_y = (chroma_format_idc == 1 ? 2 : 1) * field_factor;
    }
    auto size =
        apply_crop(full_width, static_cast<std::uint32_t>(full_height),
                   crop_size(crop[0], crop[1], unit_x), crop_size(crop[2], crop[3], unit_y));
    if (!size) return std::nullopt;

    SpsInfo info;
    info.codec = "H264";
    info.width = size->width;
    info.height = size->height;
    info.chroma_format = chroma_format_name(chroma_format_idc);
    info.bit_depth = bit_depth_of(bit_depth_minus8);
    info.ref_frames = *ref_frames;
    // Continues at the bit after the cropping fields, so nothing else may be read from r in
    // between.
    info.fps_estimate = parse_h264_vui(r);
    return info;
}

}  // namespace

std::vector<std::uint8_t> strip_emulation_prevention(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    unsigned zeros = 0;
    for (std::uint8_t byte : bytes) {
        // 00 00 03 01 becomes 00 00 01. Resetting the count makes the next 03 need two fresh
        // zeros: 00 00 03 03 keeps its second 03.
        if (byte == 0x03 && zeros >= 2) {
            zeros = 0;
            continue;
        }
        out.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

std::optional<SpsInfo> parse_h264_sps(std::span<const std::uint8_t> nal) {
    nal = without_start_code(nal);
    if (nal.size() < 4 || (nal[0] & 0x1F) != 7) return std::nullopt;
    const auto rbsp = strip_emulation_prevention(nal.subspan(1));
    // Checked again because stripping may have shortened the data; the three fixed bytes and at
    // least one more are needed.
    if (rbsp.size() < 4) return std::nullopt;
    const std::uint8_t profile_idc = rbsp[0];
    const std::uint8_t constraints = rbsp[1];
    const std::uint8_t level_idc = rbsp[2];
    SpsBitReader reader(std::span<const std::uint8_t>(rbsp).subspan(3));
    auto info = read_h264_sps(reader, profile_idc);
    if (!info) return std::nullopt;
    info->profile = h264_profile_name(profile_idc, constraints);
    // Level 31 reads L3.1 and 40 reads L4.0.
    info->level = fmt::format("L{}.{}", level_idc / 10, level_idc % 10);
    return info;
}

std::optional<SpsInfo> parse_h265_sps(std::span<const std::uint8_t> nal) {
    nal = without_start_code(nal);
    if (nal.size() < 16 || ((nal[0] & 0x7E) >> 1) != 33) return std::nullopt;
    const auto rbsp = strip_emulation_prevention(nal.subspan(2));
    if (rbsp.size() < 12) return std::nullopt;
    // Byte 0 holds four bits of VPS id, three of sub-layer count and one flag; byte 1 holds two
    // bits of profile space, the tier bit and five of profile.
    const unsigned max_sub_layers_minus1 = (rbsp[0] >> 1) & 7;
    const bool high_tier = (rbsp[1] & 0x20) != 0;
    const std::uint8_t profile_idc = rbsp[1] & 0x1F;

    SpsBitReader r(rbsp);
    // The VPS id, sub-layer count and general profile fields take the first
    // 96 bits; general_level_idc follows.
    if (!r.skip_bits(96)) return std::nullopt;
    auto level_idc = r.read_bits(8);
    if (!level_idc) return std::nullopt;
    if (max_sub_layers_minus1 > 0) {
        // The count is three bits wide, at most 7, so eight entries suffice.
        bool profile_present[8] = {};
        bool level_present[8] = {};
        for (unsigned i = 0; i < max_sub_layers_minus1; ++i) {
            auto p = r.read_flag();
            auto l = p ? r.read_flag() : std::nullopt;
            if (!l) return std::nullopt;
            profile_present[i] = *p;
            level_present[i] = *l;
        }
        // The flag pairs are filled up to eight pairs whenever there are any: a count of 2 means 4
        // flag bits and 12 padding bits.
        if (!r.skip_bits(2 * (8 - max_sub_layers_minus1))) return std::nullopt;
        // The flags of all sub-layers come before the first one's data, hence a second loop.
        // Profile data takes 88 bits, a level 8.
        for (unsigned i = 0; i < max_sub_layers_minus1; ++i) {
            if (profile_present[i] && !r.skip_bits(88)) return std::nullopt;
            if (level_present[i] && !r.skip_bits(8)) return std::nullopt;
        }
    }
    if (!r.read_ue()) return std::nullopt;  // sps_seq_parameter_set_id
    auto chroma_format_idc = r.read_ue();
    if (!chroma_format_idc) return std::nullopt;
    // The separate colour plane flag can be dropped: the crop unit for 4:4:4 is 1 either way.
    if (*chroma_format_idc == 3 && !r.skip_bits(1)) return std::nullopt;
    // Sizes are in luma samples, not in macroblocks as in H.264, so they need no scaling.
    auto width = r.read_ue();
    auto height = width ? r.read_ue() : std::nullopt;
    auto window = height ? r.read_flag() : std::nullopt;
    if (!window) return std::nullopt;
    std::uint32_t crop[4] = {0, 0, 0, 0};  // left, right, top, bottom
    if (*window) {
        for (auto& value : crop) {
            auto read = r.read_ue();
            if (!read) return std::nullopt;
            value = *read;
        }
    }
    auto bit_depth_minus8 = r.read_ue();
    if (!bit_depth_minus8) return std::nullopt;

    const std::uint32_t chroma = *chroma_format_idc;
    const std::uint32_t unit_x = (chroma == 1 || chroma == 2) ? 2 : 1;
    const std::uint32_t unit_y = chroma == 1 ? 2 : 1;
    auto size = apply_crop(*width, *height, crop_size(crop[0], crop[1], unit_x),
                           crop_size(crop[2], crop[3], unit_y));
    if (!size) return std::nullopt;

    SpsInfo info;
    info.codec = "H265";
    info.profile = h265_profile_name(profile_idc);
    // level_idc is thirty times the level: 93 gives 93 / 30 = 3 and 3 / 3 = 1, so main tier reads
    // ML3.1.
    info.level =
        fmt::format("{}L{}.{}", high_tier ? "H" : "M", *level_idc / 30, (*level_idc % 30) / 3);
    info.width = size->width;
    info.height = size->height;
    info.chroma_format = chroma_format_name(chroma);
    info.bit_depth = bit_depth_of(*bit_depth_minus8);
    return info;
}

}  // namespace ondrel::media
