#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::pdf {

// Rewrites the charset of a CID-keyed CFF program in place so that glyph n
// carries CID n. A subsetter that renumbers glyphs but keeps their original
// CIDs would otherwise make a reader's CID n select some other glyph.
// The CID of every glyph of a CID-keyed CFF program (glyph 0 has CID 0).
[[nodiscard]] tl::expected<std::vector<std::uint16_t>, std::string> read_cff_charset(
    const std::vector<std::uint8_t>& cff);

[[nodiscard]] tl::expected<void, std::string> make_cff_charset_identity(
    std::vector<std::uint8_t>& cff);

}  // namespace ondrel::pdf
