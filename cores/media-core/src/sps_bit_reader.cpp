/*
 * Steps through H.264 SPS bits to get past scaling lists and to find the frame rate in the VUI.
 * Fields must be consumed in stream order, and a failed read ends the parse with false or nullopt.
 */
#include <ondrel/media/sps_bit_reader.hpp>

#include <cmath>

namespace ondrel::media {

bool SpsBitReader::skip_scaling_list(unsigned size) {
    std::int64_t last = 8;
    std::int64_t next = 8;
    for (unsigned i = 0; i < size; ++i) {
        if (next != 0) {
            auto delta = read_se();
            if (!delta) return false;
            // The second wrap keeps the result in 0 to 255, because % can return a negative: last
            // 8 and delta -300 give -36, then 220.
            next = ((last + *delta + 256) % 256 + 256) % 256;
        }
        // A zero ends the deltas: last stays as it is and the remaining entries consume no bits.
        if (next != 0) last = next;
    }
    return true;
}

std::optional<double> parse_h264_vui(SpsBitReader& r) {
    auto present = r.read_flag();
    if (!present || !*present) return std::nullopt;
    auto aspect = r.read_flag();
    if (!aspect) return std::nullopt;
    if (*aspect) {
        auto idc = r.read_bits(8);
        if (!idc || (*idc == 255 && !r.skip_bits(32))) return std::nullopt;
    }
    auto overscan = r.read_flag();
    if (!overscan || (*overscan && !r.skip_bits(1))) return std::nullopt;
    auto signal = r.read_flag();
    if (!signal) return std::nullopt;
    if (*signal) {
        if (!r.skip_bits(4)) return std::nullopt;
        auto colour = r.read_flag();
        if (!colour || (*colour && !r.skip_bits(24))) return std::nullopt;
    }
    auto chroma_loc = r.read_flag();
    if (!chroma_loc || (*chroma_loc && (!r.read_ue() || !r.read_ue()))) return std::nullopt;
    auto timing = r.read_flag();
    if (!timing || !*timing) return std::nullopt;
    auto units_in_tick = r.read_bits(32);
    auto time_scale = r.read_bits(32);
    if (!units_in_tick || !time_scale || !r.read_flag()) return std::nullopt;
    if (*units_in_tick == 0 || *time_scale == 0) return std::nullopt;
    // Two ticks make a frame: 60000 / (2 * 1001) rounds to 29.97.
    const double fps =
        static_cast<double>(*time_scale) / (2.0 * static_cast<double>(*units_in_tick));
    if (fps < 1.0 || fps > 240.0) return std::nullopt;
    return std::round(fps * 100.0) / 100.0;
}

}  // namespace ondrel::media
