/*
 * Maps font requests to loaded entries and tracks which characters the baked fonts need. Text goes
 * through note_text, which stamps the characters in use and queues those the family has but the
 * baked font lacks; admit_glyph_demand then moves the queues into the demand sets, under one limit
 * shared by all families. The Context methods either edit the definitions and glyph sets and mark
 * them dirty, or finish the fonts first and then answer from them.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include <imgui_internal.h>

#include "context_state.hpp"
#include "font_faces.hpp"
#include "ondrel/gui/imgui_scope.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::gui {

// Tries the requested family, then any Proportional entry, and settles for entry 0, so `fonts`
// must not be empty. `index` may be null; otherwise it receives the position narrowed to 16 bits.
const FontEntry& Context::State::font_entry(const FontId& font, std::uint16_t* index) const {
    const auto pick = [&](FontFamily family, std::string_view name) -> std::optional<std::size_t> {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const auto& f = fonts[i];
            if (f.family != family || (family == FontFamily::Named && f.name != name)) continue;
            if (!best) {
                best = i;
                continue;
            }
            // With entries of 12 and 16, a request for 13 takes 12 (1 against 3), while a request
            // for 14 is a tie at 2 and takes 16. Of two entries with the same size the first
            // stays.
            const float d = std::fabs(f.size - font.size);
            const float best_d = std::fabs(fonts[*best].size - font.size);
            // The larger of two equally near sizes scales down, which stays sharp.
            if (d < best_d || (d == best_d && f.size > fonts[*best].size)) best = i;
        }
        return best;
    };
    auto found = pick(font.family, font.name);
    if (!found) found = pick(FontFamily::Proportional, {});
    const std::size_t i = found.value_or(0);
    if (index != nullptr) *index = static_cast<std::uint16_t>(i);
    return fonts[i];
}

// Returns true only when a character entered a demand set. The total is summed over all families
// before anything changes, because the limit applies to them together.
bool Context::State::admit_glyph_demand() {
    std::size_t total = 0;
    bool any_pending = false;
    for (const auto& g : family_glyphs) {
        total += g->demand.size();
        any_pending = any_pending || !g->pending.empty();
    }
    // Eviction only makes room for newcomers, so without pending characters the demand sets stay
    // as they are, even above a limit that was lowered meanwhile.
    if (!any_pending) return false;
    // Characters not drawn in the frame that just ran may give way, oldest
    // first; those still on screen never do, so a frame that meets more than
    // the limit leaves the rest as boxes instead of rebuilding every frame.
    struct Evictable {
        std::uint64_t last_use;
        FamilyGlyphs* family;
        char32_t c;
    };
    std::vector<Evictable> evictable;
    for (const auto& g : family_glyphs) {
        for (const char32_t c : g->demand) {
            if (g->last_use[c] < frame_nr) evictable.push_back({g->last_use[c], g.get(), c});
        }
    }
    std::sort(evictable.begin(), evictable.end(),
              [](const Evictable& a, const Evictable& b) { return a.last_use < b.last_use; });
    std::size_t next_out = 0;
    bool changed = false;
    for (const auto& g : family_glyphs) {
        for (const char32_t c : g->pending) {
            // Cleared for refused characters too, and the queue is emptied below, so a refused
            // character must be noted again to get another chance.
            g->is_pending[c] = false;
            if (g->in_demand[c]) continue;
            // With a limit of 3, three characters in demand and one of them stale, the first of
            // two pending characters replaces the stale one (3, 2, 3) and the second finds no
            // candidate left and is skipped.
            if (total >= glyph_demand_limit) {
                if (next_out >= evictable.size()) continue;
                const Evictable out = evictable[next_out++];
                out.family->in_demand[out.c] = false;
                // The flag and the list must change together. The loop walks `pending`, so erasing
                // from the demand list of this or another family disturbs no iteration in
                // progress.
                std::erase(out.family->demand, out.c);
                --total;
            }
            g->in_demand[c] = true;
            g->demand.push_back(c);
            g->last_use[c] = frame_nr;
            ++total;
            changed = true;
        }
        g->pending.clear();
        // Appending breaks the order. A later family may still erase from this list, but erasing
        // keeps it sorted.
        std::sort(g->demand.begin(), g->demand.end());
    }
    return changed;
}

// Returns true only if `shown` received a rewritten copy; otherwise `shown` is untouched and
// `text` stands as it is. A null `shown` still stamps and queues characters. `text` must not point
// into `shown`, which is cleared at the first replacement.
bool Context::State::note_text(std::string_view text, const FontEntry& entry, std::string* shown) {
    if (entry.glyphs >= family_glyphs.size()) return false;
    FamilyGlyphs& glyphs = *family_glyphs[entry.glyphs];
    const ImFont& font = *entry.font;
    bool rewritten = false;
    bool queued = false;
    std::size_t copied = 0;  // bytes of `text` already in `shown`
    // Copies lazily: for two ASCII bytes, a three-byte character to replace and a last byte, it
    // appends the first two bytes and the substitute and sets `copied` to 5, and the tail is
    // appended after the loop.
    const auto replace = [&](std::size_t at, std::size_t length, char32_t with) {
        if (shown == nullptr) return;
        if (!rewritten) shown->clear();
        rewritten = true;
        shown->append(text.substr(copied, at - copied));
        text::append_utf8(*shown, with);
        copied = at + length;
    };
    for (std::size_t i = 0; i < text.size();) {
        // ASCII bytes are passed over without a lookup, so they are never stamped or queued here.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const text::DecodedChar d = text::decode_char(text, i);
        char32_t c = d.value;
        // U+FFFD may stand in the text itself or be the decoder's answer to bad bytes; a sequence
        // length of 0 tells the second case, where the bytes are replaced by a real U+FFFD.
        const bool ill_formed = c == 0xFFFD && text::utf8_sequence_length(text, i) == 0;
        // Tested first, because the cast to ImWchar and the per-character tables below are reached
        // only by values up to last_char.
        if (c > last_char) {
            replace(i, d.length, kMissingGlyphBox);
        } else if (font.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) {
            // The stamp of the current frame is what keeps a character out of the eviction list in
            // admit_glyph_demand.
            glyphs.last_use[c] = frame_nr;
            if (ill_formed) replace(i, d.length, c);
        } else if (glyphs.has(c)) {
            // Once admitted it is being baked, and the bake's end asks for
            // the frame that draws it.
            if (glyphs.in_demand[c]) {
                glyphs.last_use[c] = frame_nr;
            } else {
                glyphs.queue(c);
                queued = true;
            }
            if (ill_formed) replace(i, d.length, c);
        } else {
            replace(i, d.length, kMissingGlyphBox);
        }
        i += d.length;
    }
    if (rewritten) shown->append(text.substr(copied));
    // Admission happens outside this call, so a newly queued character needs another frame to show
    // up.
    if (queued) repaint->request_repaint();
    return rewritten;
}

// ---------------------------------------------------------------------------
// Context

const FontDefinitions& Context::font_definitions() const {
    return state_->font_definitions;
}

// Only records the change: the version and the dirty flag are set here, and no baking takes place
// in this call.
void Context::set_font_definitions(FontDefinitions definitions) {
    state_->font_definitions = std::move(definitions);
    ++state_->definitions_version;
    state_->fonts_dirty = true;
}

void Context::add_font(std::string name, FontData data, std::span<const FontInsert> inserts) {
    state_->font_definitions.add_font(std::move(name), data, inserts);
    ++state_->definitions_version;
    state_->fonts_dirty = true;
}

std::span<const char32_t> Context::extra_glyphs() const {
    return state_->extra_glyphs;
}

namespace {

// Sorting and removing duplicates makes sets comparable with ==, whatever order the caller used:
// {b, a, b} becomes {a, b}.
std::vector<char32_t> glyph_set(std::vector<char32_t> glyphs) {
    std::erase(glyphs, kMissingGlyphBox);
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    return glyphs;
}

}  // namespace

void Context::set_extra_glyphs(std::vector<char32_t> glyphs) {
    glyphs = glyph_set(std::move(glyphs));
    // An equal set must not mark the background bake dirty, so callers may pass the same list
    // again at no cost beyond the sort.
    if (glyphs == state_->extra_glyphs) return;
    state_->extra_glyphs = std::move(glyphs);
    state_->background_dirty = true;
}

std::span<const char32_t> Context::required_glyphs() const {
    return state_->required_glyphs;
}

void Context::set_required_glyphs(std::vector<char32_t> glyphs) {
    state_->required_glyphs = glyph_set(std::move(glyphs));
}

void Context::bake_fonts_ahead() {
    ImGuiScope scope(state_->imgui);
    state_->start_ahead_bake();
}

void Context::build_fonts() {
    ImGuiScope scope(state_->imgui);
    state_->finish_fonts();
}

// Reading resets the flag, so a change is reported to one caller once. The fonts are brought up to
// date before the flag is read.
bool Context::take_fonts_changed() {
    ImGuiScope scope(state_->imgui);
    state_->ensure_fonts();
    return std::exchange(state_->fonts_changed, false);
}

FontAtlasInfo Context::font_atlas_info() const {
    return state_->atlas_info;
}

// Gives the size of the entry chosen, which may differ from the one asked for: 16 for a request of
// 14 when 12 and 16 are loaded.
float Context::baked_size(const FontId& font) {
    build_fonts();
    return state_->font_entry(font, nullptr).size;
}

// Reports a missing character as often as it occurs, in text order.
std::vector<char32_t> Context::missing_glyphs(std::string_view text, const FontId& font) {
    build_fonts();
    const ImFont* im_font = state_->font_entry(font, nullptr).font;
    std::vector<char32_t> missing;
    for (std::size_t i = 0; i < text.size();) {
        const text::DecodedChar d = text::decode_char(text, i);
        // Advances before the checks, so that the `continue` below cannot stall the loop.
        i += d.length;
        if (d.value < 0x20) continue;  // line breaks and tabs are layout, not glyphs
        if (d.value > last_char ||
            im_font->FindGlyphNoFallback(static_cast<ImWchar>(d.value)) == nullptr)
            missing.push_back(d.value);
    }
    return missing;
}

// Asks the family rather than the baked font, so the answer can be true for a character that is
// not baked yet.
bool Context::family_has_glyph(const FontId& font, char32_t c) {
    build_fonts();
    const FontEntry& entry = state_->font_entry(font, nullptr);
    return entry.glyphs < state_->family_glyphs.size() &&
           state_->family_glyphs[entry.glyphs]->has(c);
}

void Context::set_glyph_demand_limit(std::size_t limit) {
    state_->glyph_demand_limit = limit;
}

}  // namespace ondrel::gui
