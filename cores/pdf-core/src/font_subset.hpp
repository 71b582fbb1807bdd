#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::pdf {

struct FontSubset {
    std::vector<std::uint8_t> file;
    // Original glyph id to its id in the subset, for every requested glyph.
    std::map<std::uint16_t, std::uint16_t> glyph_ids;
};

// Cuts one face of a font file down to the given glyphs (glyph 0 always
// stays), with the variation and layout tables left out: a PDF shows the
// default instance and positions every glyph itself. Glyphs keep their
// original order; glyph_ids tells where each one went.
[[nodiscard]] tl::expected<FontSubset, std::string> subset_font(
    std::span<const std::uint8_t> file, std::uint32_t face_index,
    const std::set<std::uint16_t>& glyphs, const std::set<char32_t>& characters);

}  // namespace ondrel::pdf
