// Arbitrary units through both SPS parsers, with and without the NAL header
// each expects, so the bit reading past the header gets exercised.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <ondrel/media/sps.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrel::media;
    const std::span<const std::uint8_t> input(data, size);
    auto check = [](const std::optional<SpsInfo>& info) {
        if (info && (info->width > 16384 || info->height > 16384)) __builtin_trap();
    };
    check(parse_h264_sps(input));
    check(parse_h265_sps(input));
    std::vector<std::uint8_t> h264 = {0x67};
    h264.insert(h264.end(), input.begin(), input.end());
    check(parse_h264_sps(h264));
    std::vector<std::uint8_t> h265 = {0x42, 0x01};
    h265.insert(h265.end(), input.begin(), input.end());
    check(parse_h265_sps(h265));
    (void)strip_emulation_prevention(input);
    return 0;
}
