/*
 * Installs the kit's fonts into a GUI context and points its text styles at them. install_fonts
 * runs the whole sequence: the Inter faces, the default fallbacks for the two named families, the
 * text styles, the Chinese, Japanese and Korean fallback, the sizes to bake, and finally the kit's
 * catalog. The font definitions held by the context are the shared state, and the presence of the
 * regular Inter font there marks the work as done. The heading helpers read a style and change
 * nothing.
 */
#include <array>
#include <memory>
#include <string>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/embed/kit_fonts.hpp"
#include "ondrel/embed/report_fonts.hpp"
#include "ondrel/pdf/opentype.hpp"

namespace ondrel::ecomp {

namespace {

// The collection's simplified Chinese face, by its PostScript name: the order
// of the faces is the packager's.
constexpr std::string_view kCjkPostscriptName = "NotoSansCJKsc-Regular";

// Built-in families carry an empty name; the overload below is for named families, where the name
// tells them apart.
gui::FontInsert into(gui::FontFamily family, gui::FontPriority priority) {
    return {family, {}, priority};
}
gui::FontInsert into(std::string_view named, gui::FontPriority priority) {
    return {gui::FontFamily::Named, std::string(named), priority};
}

// The sizes the kit and its views draw text at, per family; anything else is
// scaled from the nearest.
struct FamilySizes {
    gui::FontFamily family;
    std::string_view name;
    std::vector<float> sizes;
};
std::vector<FamilySizes> kit_sizes() {
    return {
        {gui::FontFamily::Proportional,
         {},
         {9.0F, 10.5F, 11.0F, 11.5F, 12.0F, 12.5F, 13.0F, 13.5F, 14.0F, 15.5F, 18.0F}},
        {gui::FontFamily::Monospace, {}, {9.5F, 10.0F, 11.0F, 11.5F, 12.0F, 12.5F}},
        {gui::FontFamily::Named, kButtonFamily, {12.0F, 12.5F, 13.0F, 13.5F, 14.0F}},
        {gui::FontFamily::Named, kEmphasisFamily, {12.0F, 12.5F, 13.0F, 14.5F, 15.5F, 18.0F}},
    };
}

void bake_kit_sizes(gui::Context& ctx) {
    gui::FontDefinitions definitions = ctx.font_definitions();
    // The range loop keeps the returned vector alive until it ends, so moving each size list out
    // of it is fine.
    for (auto& entry : kit_sizes()) {
        definitions.family_mut(entry.family, entry.name).sizes = std::move(entry.sizes);
    }
    ctx.set_font_definitions(std::move(definitions));
}

}  // namespace

// Exactly 450 gives regular and 451 gives medium; 550 is still medium and anything above is
// semibold. The negated test also sends NaN to regular.
gui::FontData inter_font_data(float weight) {
    // Halfway between two faces goes to the lighter one.
    if (!(weight > 450.0F)) return {embed::inter_regular(), 0, false};
    if (weight <= 550.0F) return {embed::inter_medium(), 0, false};
    return {embed::inter_semibold(), 0, false};
}

// Looks the face up by name to get its index in the collection, and yields nothing when the name
// is not found.
std::optional<gui::FontData> cjk_font_data() {
    const auto file = embed::noto_sans_cjk_regular();
    const auto face = pdf::find_face_by_postscript_name(file, kCjkPostscriptName);
    if (!face) return std::nullopt;
    return gui::FontData{file, *face, false};
}

void install_fonts(gui::Context& ctx) {
    // Once: installed again, the same fonts would ask for another bake.
    if (ctx.font_definitions().find_data(kInterRegularFont) != nullptr) return;
    using gui::FontFamily;
    using gui::FontPriority;
    // The guard above looks for this very name, so adding this font is what makes a second call
    // return early.
    ctx.add_font(std::string(kInterRegularFont), inter_font_data(400.0F),
                 std::array{into(FontFamily::Proportional, FontPriority::First)});
    ctx.add_font(std::string(kInterEmphasisFont), inter_font_data(600.0F),
                 std::array{into(kEmphasisFamily, FontPriority::First)});
    ctx.add_font(std::string(kInterButtonFont), inter_font_data(500.0F),
                 std::array{into(kButtonFamily, FontPriority::First)});

    // The named families start with one Inter face each. The default proportional fonts are added
    // behind it, under prefixed names, so characters Inter lacks can still be drawn. This happens
    // only when the first default family is the proportional one, and names without data are
    // skipped.
    const gui::FontDefinitions defaults = gui::FontDefinitions::defaults();
    if (!defaults.families.empty() &&
        defaults.families.front().family == FontFamily::Proportional) {
        for (const auto& name : defaults.families.front().fonts) {
            const gui::FontData* data = defaults.find_data(name);
            if (data == nullptr) continue;
            ctx.add_font(std::string(kUiFallbackPrefix) + name, *data,
                         std::array{into(kButtonFamily, FontPriority::Last),
                                    into(kEmphasisFamily, FontPriority::Last)});
        }
    }
    apply_kit_text_styles(ctx);
    install_cjk_fallback(ctx);
    bake_kit_sizes(ctx);
    add_font_catalog(ctx, {kit_catalog_entries(), kit_catalog_translations()});
}

void install_cjk_fallback(gui::Context& ctx) {
    using gui::FontFamily;
    using gui::FontPriority;
    const auto data = cjk_font_data();
    // Without the face the context is left as it is, and install_fonts carries on with its
    // remaining steps.
    if (!data) return;
    ctx.add_font(std::string(kCjkFont), *data,
                 std::array{into(FontFamily::Proportional, FontPriority::Last),
                            into(FontFamily::Monospace, FontPriority::Last),
                            into(kButtonFamily, FontPriority::Last),
                            into(kEmphasisFamily, FontPriority::Last)});
}

// Only the family and name change, so each style keeps its size. A style that lacks one of these
// entries is passed over.
void set_kit_text_styles(gui::Style& style) {
    if (gui::FontId* button = style.text_style_mut(gui::TextStyle::Button)) {
        button->family = gui::FontFamily::Named;
        button->name = std::string(kButtonFamily);
    }
    if (gui::FontId* heading = style.text_style_mut(gui::TextStyle::Heading)) {
        heading->family = gui::FontFamily::Named;
        heading->name = std::string(kEmphasisFamily);
    }
}

void apply_kit_text_styles(gui::Context& ctx) {
    for (const gui::Theme theme : {gui::Theme::Dark, gui::Theme::Light}) {
        // The stored style is shared and const, so a copy is edited and set in its place. Both
        // themes are done, so switching theme keeps the kit's families.
        gui::Style style = *ctx.style_of(theme);
        set_kit_text_styles(style);
        ctx.set_style_of(theme, std::make_shared<const gui::Style>(std::move(style)));
    }
}

// The family comes from the override font, else the Heading style, else Body, else the
// proportional default. The size is always the argument: a 20 point monospace override with size
// 14 gives 14 point monospace.
gui::FontId heading_font_id(const gui::Style& style, float size) {
    const gui::FontId* family = nullptr;
    if (style.override_font_id) {
        family = &*style.override_font_id;
    } else if (const gui::FontId* heading = style.text_style(gui::TextStyle::Heading)) {
        family = heading;
    } else {
        family = style.text_style(gui::TextStyle::Body);
    }
    if (family == nullptr) return {size, gui::FontFamily::Proportional, {}};
    return {size, family->family, family->name};
}

gui::FontId heading_font_id(const gui::Ui& ui, float size) {
    return heading_font_id(ui.style(), size);
}

std::vector<gui::FontId> kit_font_families(float size) {
    return {{size, gui::FontFamily::Proportional, {}},
            {size, gui::FontFamily::Monospace, {}},
            {size, gui::FontFamily::Named, std::string(kEmphasisFamily)},
            {size, gui::FontFamily::Named, std::string(kButtonFamily)}};
}

}  // namespace ondrel::ecomp
