/*
 * Cuts a font down to the glyphs a PDF uses by driving HarfBuzz's subsetter. The input bytes are
 * wrapped as a blob and a face, the wanted glyphs, characters and dropped tables go into a subset
 * input, and a plan made from both yields first the new glyph ids and then the new font. Each
 * HarfBuzz object is held by a unique_ptr, so every early error return releases what was made so
 * far.
 */
#include "font_subset.hpp"

#include <memory>
#include <string>

#include <hb-subset.h>
#include <hb.h>

namespace ondrel::pdf {
namespace {

// HarfBuzz objects are reference counted, so this deleter and the three after it give up one
// reference rather than free memory outright.
struct BlobFree {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceFree {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct InputFree {
    void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
struct PlanFree {
    void operator()(hb_subset_plan_t* p) const { hb_subset_plan_destroy(p); }
};

// Tags here must be four characters long, because the loop that reads them passes a fixed length
// of 4.
constexpr const char* kDroppedTables[] = {
    // variations: the default instance is what the PDF shows
    "fvar", "gvar", "HVAR", "MVAR", "STAT", "avar", "cvar", "VVAR",
    // layout: the PDF places every glyph itself, and keeping GSUB would pull
    // in every alternate and ligature glyph reachable from the characters
    "GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "DSIG"};

}  // namespace

tl::expected<FontSubset, std::string> subset_font(std::span<const std::uint8_t> file,
                                                  std::uint32_t face_index,
                                                  const std::set<std::uint16_t>& glyphs,
                                                  const std::set<char32_t>& characters) {
    // The blob borrows the bytes: the fonts are mapped with the program, never copied.
    const std::unique_ptr<hb_blob_t, BlobFree> blob(hb_blob_create_or_fail(
        reinterpret_cast<const char*>(file.data()), static_cast<unsigned>(file.size()),
        HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    if (!blob) return tl::unexpected(std::string("font bytes not accepted"));
    const std::unique_ptr<hb_face_t, FaceFree> face(hb_face_create(blob.get(), face_index));
    const std::unique_ptr<hb_subset_input_t, InputFree> input(hb_subset_input_create_or_fail());
    if (!face || !input) return tl::unexpected(std::string("out of memory"));

    hb_set_t* glyph_set = hb_subset_input_glyph_set(input.get());
    for (const std::uint16_t g : glyphs) hb_set_add(glyph_set, g);
    // The characters decide which cmap entries survive, and the glyphs they map to are kept as
    // well, even when they are not in the glyph set.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (const char32_t c : characters) hb_set_add(unicodes, c);
    // This set belongs to the input and may already hold default tags, so the tags are added to it
    // rather than replacing it.
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : kDroppedTables) hb_set_add(dropped, hb_tag_from_string(tag, 4));

    const std::unique_ptr<hb_subset_plan_t, PlanFree> plan(
        hb_subset_plan_create_or_fail(face.get(), input.get()));
    if (!plan) return tl::unexpected(std::string("subset plan failed"));
    FontSubset subset;
    // The mapping is owned by the plan, so it is read while the plan is alive and not destroyed
    // here. Ids are packed: if glyphs 5 and 9 are asked for and nothing else is pulled in, 0 stays
    // 0, 5 becomes 1 and 9 becomes 2.
    const hb_map_t* mapping = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    for (const std::uint16_t g : glyphs) {
        const hb_codepoint_t id = hb_map_get(mapping, g);
        // A glyph the font does not have gets no entry in the mapping. Failing here keeps
        // glyph_ids complete for every requested glyph, and the upper bound makes the narrowing
        // cast below lossless.
        if (id == HB_MAP_VALUE_INVALID || id > 0xFFFF) {
            return tl::unexpected(std::string("a requested glyph is not in the subset"));
        }
        subset.glyph_ids[g] = static_cast<std::uint16_t>(id);
    }
    const std::unique_ptr<hb_face_t, FaceFree> result(hb_subset_plan_execute_or_fail(plan.get()));
    if (!result) return tl::unexpected(std::string("subsetting failed"));
    const std::unique_ptr<hb_blob_t, BlobFree> out(hb_face_reference_blob(result.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(out.get(), &length);
    if (data == nullptr || length == 0) return tl::unexpected(std::string("empty subset"));
    // The bytes are copied because the blob that owns them is released when this function returns.
    subset.file.assign(reinterpret_cast<const std::uint8_t*>(data),
                       reinterpret_cast<const std::uint8_t*>(data) + length);
    return subset;
}

}  // namespace ondrel::pdf
