/*
 * Finds interface text by key in the active language and keeps track of which language that is.
 * The choice lives in the context's memory twice: as a persisted code string and as a temporary
 * number, and active_language reads the number. set_language stores both, then requires the
 * language's glyphs and asks for a repaint, so the next frame can show the new text.
 */
#include "ondrel/ecomp/catalog.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/text.hpp"

namespace ondrel::ecomp {

namespace {

// Indexed by the numeric value of LanguageId, so the order here must follow the enum.
constexpr std::array<std::string_view, 10> kCodes = {"en", "zh-CN", "zh-Hant", "ja", "ko",
                                                     "de", "fr",    "es",      "pt", "ru"};

std::optional<std::string_view> text_of(std::span<const CatalogEntry> table, std::string_view key) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const CatalogEntry& e) { return e.key == key; });
    if (it == table.end()) return std::nullopt;
    return it->text;
}

gui::Id selection_id() {
    return gui::Id::from_text("ecomp.language.selection");
}
gui::Id active_id() {
    return gui::Id::from_text("ecomp.language.active");
}

}  // namespace

std::optional<std::string_view> language_code(LanguageId language) {
    const auto index = static_cast<std::size_t>(language);
    if (index >= kCodes.size()) return std::nullopt;
    return kCodes[index];
}

// Falls back step by step: the language's own row, then the base entries, then the key itself. A
// missing text therefore shows up as its key.
std::string_view CatalogRef::lookup(std::string_view key) const {
    if (language != LanguageId::English) {
        const auto row =
            std::find_if(translations.begin(), translations.end(),
                         [&](const CatalogTranslation& t) { return t.language == language; });
        if (row != translations.end()) {
            if (const auto text = text_of(row->entries, key)) return *text;
        }
    }
    return text_of(entries, key).value_or(key);
}

std::string CatalogRef::format(std::string_view key, std::span<const TemplateArg> args) const {
    return format_catalog_template(lookup(key), args);
}

CatalogRef kit_catalog(const gui::Context& ctx) {
    return {kit_catalog_entries(), kit_catalog_translations(), active_language(ctx)};
}

std::uint8_t load_active_language(const gui::Context& ctx) {
    // 10 is one past the last code and stands for nothing stored; active_language turns it into
    // English. It has to stay out of range if languages are added.
    return ctx.get_temp<std::uint8_t>(active_id()).value_or(10);
}

LanguageId active_language(const gui::Context& ctx) {
    const std::uint8_t stored = load_active_language(ctx);
    return stored < kCodes.size() ? static_cast<LanguageId>(stored) : LanguageId::English;
}

void store_language_selection(gui::Context& ctx, LanguageId language) {
    const std::optional<std::string_view> code = language_code(language);
    // A value without a code, such as LanguageId::None, writes nothing and leaves the earlier
    // choice in place.
    if (!code) return;
    ctx.write_memory([&](gui::Memory& memory) {
        memory.insert_persisted(selection_id(), std::string(*code));
        memory.insert_temp(active_id(), static_cast<std::uint8_t>(language));
    });
}

void set_language(gui::Context& ctx, LanguageId language) {
    // The background bakes every language's glyphs; until it is done the
    // next frame waits for this one's.
    store_language_selection(ctx, language);
    require_catalog_glyphs(ctx, language);
    ctx.request_repaint();
}

float max_label_width(gui::Ui& ui, std::span<const std::string_view> labels) {
    if (labels.empty()) return 0.0F;
    const gui::FontId* button = ui.style().text_style(gui::TextStyle::Button);
    const gui::FontId font =
        button ? *button : gui::FontId{14.0F, gui::FontFamily::Proportional, {}};
    float width = 0.0F;
    for (const std::string_view label : labels) {
        // Widths are summed, with 14 points added to each label and 1 point per gap at the end:
        // labels of 30, 40 and 50 give 44 + 54 + 64 + 2 = 164.
        width += ui.ctx().layout(label, font, gui::TextWrap::None, 0.0F).size.x + 14.0F;
    }
    return width + static_cast<float>(labels.size() - 1);
}

}  // namespace ondrel::ecomp
