/*
 * Installs theme tokens as the context's style and later recovers tokens from whatever style is in
 * force. apply_theme_to_ctx builds a style and stores a record that pairs it with the tokens it
 * came from. The resolve functions compare that recorded style with the current one and take over
 * what has changed since. A ui is resolved from the nearest scoped record on its stack, then from
 * the context's record, then from its style alone.
 */
#include <any>

#include "ondrel/ecomp/theme.hpp"

namespace ondrel::ecomp {

gui::Id ctx_theme_id() {
    return gui::Id::from_text("ecomp-theme");
}

std::optional<ThemeRecord> load_theme_record(const gui::Context& ctx, gui::Id id) {
    return ctx.get_temp<ThemeRecord>(id);
}

void store_theme_record(gui::Context& ctx, gui::Id id, ThemeRecord record) {
    ctx.insert_temp(id, std::move(record));
}

std::optional<ThemeRecord> load_ctx_theme(const gui::Context& ctx) {
    return load_theme_record(ctx, ctx_theme_id());
}

// Calls with equal tokens and an untouched style return early. Otherwise a new style is built from
// a copy of the current one, so the fields that write_style leaves alone survive.
void apply_theme_to_ctx(const ThemeTokens& tokens, gui::Context& ctx) {
    const std::shared_ptr<const gui::Style> current = ctx.style();
    const std::optional<ThemeRecord> stored = load_ctx_theme(ctx);
    const gui::Theme active = ctx.active_theme();
    // Anyone replacing the context style, or the system theme turning against
    // the tokens, makes the identity test fail and the style is rebuilt.
    const bool theme_agrees = (active == gui::Theme::Dark) == tokens.dark;
    if (theme_agrees && stored && stored->tokens == tokens && stored->style == current) return;

    // A context left without a style starts from the toolkit's own.
    auto built = std::make_shared<gui::Style>(current ? *current : gui::Style::dark());
    tokens.write_style(*built);

    // The active theme's text options are copied to both themes, so they stay the same when the
    // preference below switches from one to the other.
    const gui::TextOptions text = ctx.text_options(active);
    for (const gui::Theme theme : {gui::Theme::Dark, gui::Theme::Light}) {
        if (ctx.text_options(theme) != text) ctx.set_text_options(theme, text);
    }
    ctx.set_theme_preference(tokens.dark ? gui::ThemePreference::Dark
                                         : gui::ThemePreference::Light);

    std::shared_ptr<const gui::Style> shared = std::move(built);
    ctx.set_style(shared);
    // The record must hold the same pointer that was given to the context, or the identity test
    // would fail on the next call. The pointer is therefore moved only here, after set_style has
    // used it.
    store_theme_record(ctx, ctx_theme_id(), ThemeRecord{std::move(shared), tokens});
}

void apply_theme(const ThemeTokens& tokens, gui::Ui& root) {
    apply_theme_to_ctx(tokens, root.ctx());
    // Has to follow the call above, as it hands the root the style that call left in the context.
    root.set_style(root.ctx().style());
}

void store_scoped_theme(gui::UiBuilder& builder, ThemeRecord record) {
    builder.tags.emplace_back(std::string(kScopedThemeTag), std::any(std::move(record)));
}

ThemeTokens ThemeTokens::resolve_for_ui(const gui::Ui& ui) {
    for (const gui::UiStackEntry* level = &ui.stack(); level != nullptr; level = level->parent) {
        const std::any* tag = level->tag(kScopedThemeTag);
        if (tag == nullptr) continue;
        // The pointer form of any_cast gives null for another type instead of throwing. A record
        // without a style is passed over too, and the walk goes on to the parent.
        if (const auto* record = std::any_cast<ThemeRecord>(tag);
            record != nullptr && record->style) {
            return refresh_from_style(record->tokens, *record->style, ui.style());
        }
    }
    if (const auto stored = load_ctx_theme(ui.ctx()); stored && stored->style) {
        return refresh_from_style(stored->tokens, *stored->style, ui.style());
    }
    return derive_from_style(ui.style());
}

ThemeTokens ThemeTokens::resolve_for_ctx(const gui::Context& ctx) {
    const std::shared_ptr<const gui::Style> current = ctx.style();
    if (!current) return derive_from_style(gui::Style::dark());
    if (const auto stored = load_ctx_theme(ctx); stored && stored->style) {
        return refresh_from_style(stored->tokens, *stored->style, *current);
    }
    return derive_from_style(*current);
}

}  // namespace ondrel::ecomp
