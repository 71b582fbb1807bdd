// Arbitrary bytes as a font file: every query answers or declines, within bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ondrel/pdf/opentype.hpp"

// Counts the faces in the input, then queries up to the first four for a fixed set of characters
// and for their metrics. Most answers are dropped; glyph numbers must lie between 1 and
// glyph_count - 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pdf = ondrel::pdf;
    const std::span<const std::uint8_t> file(data, size);
    const auto faces = pdf::count_faces(file);
    if (!faces) return 0;
    (void)pdf::find_face_by_postscript_name(file, "Inter");
    // The count comes from the input, so the cap bounds the work of one run.
    for (std::uint32_t index = 0; index < *faces && index < 4; ++index) {
        const auto face = pdf::read_face(file, index);
        // An unreadable face does not end the loop; later ones are still tried.
        if (!face) continue;
        for (const char32_t c :
             {U'\0', U' ', U'A', U'\u00E9', U'\u4E2D', U'\uFFFF', U'\U0001F600', U'\U0010FFFF'}) {
            if (const auto glyph = pdf::glyph_for(*face, c)) {
                // Glyph 0 is the missing-glyph slot in OpenType, so an unmapped character must
                // give no value instead of 0.
                if (*glyph == 0 || *glyph >= face->glyph_count) std::abort();
                (void)pdf::advance_width(*face, *glyph);
            }
        }
        (void)pdf::ascender(*face);
        (void)pdf::descender(*face);
        (void)pdf::cap_height(*face);
        (void)pdf::postscript_name(*face);
    }
    return 0;
}
