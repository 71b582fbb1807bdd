// A child's error output, whole and cut into pieces at places the input
// chooses: the collector keeps the same first line either way, and the line
// and the tile text made from it never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ondrel/live/decoder_errors.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ondrel::live::FirstLineCollector;
    if (size == 0) return 0;
    // The first byte seeds the cuts; the rest is the output.
    const std::uint8_t seed = data[0];
    const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);

    FirstLineCollector whole;
    whole.feed(output);
    const auto line = whole.finish();

    FirstLineCollector pieces;
    std::size_t at = 0;
    std::size_t step = 0;
    while (at < output.size()) {
        // Piece lengths from 0 to 17 bytes, in a pattern the seed picks.
        const std::size_t length = (seed * 7u + step * (seed | 1u)) % 18u;
        pieces.feed(output.substr(at, length));
        at += length;
        ++step;
    }
    if (pieces.finish() != line) std::abort();

    if (line) {
        const auto failure = ondrel::live::classify_decoder_error(*line);
        (void)failure;
        (void)ondrel::live::collapse_whitespace(*line);
    }
    return 0;
}
