#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "ondrel/ecomp/animation.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// Density of the kit controls: Comfortable (interaction height 28) when the
// tokens' `comfortable` flag is set, else Compact (24).
enum class Density : std::uint8_t { Compact = 0, Comfortable = 1 };

// The kit's look: fourteen colours and three flags. Every kit widget paints
// from these, and the same values are written into the toolkit style so the
// toolkit's own widgets match.
struct ThemeTokens {
    gui::Color32 background;
    gui::Color32 surface;
    gui::Color32 surface_raised;
    gui::Color32 text;
    gui::Color32 text_muted;
    gui::Color32 border;
    gui::Color32 accent;
    gui::Color32 accent_strong;
    gui::Color32 on_accent;
    gui::Color32 accent_subtle;
    gui::Color32 hover;
    gui::Color32 danger;
    gui::Color32 success;
    gui::Color32 warning;
    bool reduced_motion = false;
    bool dark = true;
    bool comfortable = true;

    [[nodiscard]] static ThemeTokens dark_preset();
    [[nodiscard]] static ThemeTokens light_preset();

    [[nodiscard]] Density density() const {
        return comfortable ? Density::Comfortable : Density::Compact;
    }

    // The tokens in force for a Ui: its nearest scoped theme, else the
    // context's applied theme, else tokens read back from the Ui's style. Both
    // themes are brought up to date with the style in use.
    [[nodiscard]] static ThemeTokens resolve_for_ui(const gui::Ui& ui);
    // The same without a Ui: scoped themes are not seen.
    [[nodiscard]] static ThemeTokens resolve_for_ctx(const gui::Context& ctx);
    [[nodiscard]] static ThemeTokens derive_from_style(const gui::Style& style);
    // Folds into `tokens` whatever `current` changed against `built`, the style
    // that was made from them.
    [[nodiscard]] static ThemeTokens refresh_from_style(const ThemeTokens& tokens,
                                                        const gui::Style& built,
                                                        const gui::Style& current);
    // Writes the kit look into a toolkit style.
    void write_style(gui::Style& style) const;

    // 0..1 toward `target`, through the kit transition; jumps under reduced
    // motion.
    [[nodiscard]] float animate_bool(gui::Context& ctx, gui::Id id, bool target, Easing easing,
                                     float duration) const;

    bool operator==(const ThemeTokens&) const = default;
};

// The three colour roundings of the theme, kept apart on purpose: each gives
// slightly different bytes and the kit's colours depend on which one is used.
// Opaque mix: round(a·(1−t) + b·t) per colour channel, halves away from zero,
// alpha 255.
[[nodiscard]] gui::Color32 theme_mix(gui::Color32 a, gui::Color32 b, float t);
// Every channel, alpha included, scaled: trunc(c·f + 0.5), clamped.
[[nodiscard]] gui::Color32 theme_scale(gui::Color32 c, float f);
// Premultiplied source-over in integers: (base·(255 − top.a) + 127) / 255 + top.
[[nodiscard]] gui::Color32 theme_over(gui::Color32 base, gui::Color32 top);

// An applied theme: the shared style built from the tokens, and the tokens.
struct ThemeRecord {
    std::shared_ptr<const gui::Style> style;
    ThemeTokens tokens;
};

// Where the context's applied theme lives, and the Ui tag of a scoped one.
[[nodiscard]] gui::Id ctx_theme_id();
inline constexpr std::string_view kScopedThemeTag = "ecomp-scoped-theme";

// The per-frame entry: applies the tokens to the context and lets the root Ui
// draw with the resulting style at once.
void apply_theme(const ThemeTokens& tokens, gui::Ui& root);
// Rebuilds the context style only when the tokens, the style object or the
// active theme changed since the last apply.
void apply_theme_to_ctx(const ThemeTokens& tokens, gui::Context& ctx);

[[nodiscard]] std::optional<ThemeRecord> load_ctx_theme(const gui::Context& ctx);
[[nodiscard]] std::optional<ThemeRecord> load_theme_record(const gui::Context& ctx, gui::Id id);
void store_theme_record(gui::Context& ctx, gui::Id id, ThemeRecord record);

// Puts the record into a child Ui's tags, so widgets inside resolve it.
void store_scoped_theme(gui::UiBuilder& builder, ThemeRecord record);

// A body's result together with the response of the child Ui it ran in.
template <class R>
struct InnerResponse {
    R inner;
    gui::Response response;
};

// Runs `body` in a child Ui that carries the tokens as its scoped theme, on
// the Ui's current style.
template <class F>
auto show_with_scoped_theme(gui::Ui& ui, const ThemeTokens& tokens, F&& body) {
    gui::UiBuilder builder;
    store_scoped_theme(builder, ThemeRecord{ui.style_ptr(), tokens});
    using R = std::invoke_result_t<F&, gui::Ui&>;
    if constexpr (std::is_void_v<R>) {
        return InnerResponse<std::monostate>{
            {}, ui.child(std::move(builder), [&](gui::Ui& child) { body(child); })};
    } else {
        std::optional<R> inner;
        gui::Response response =
            ui.child(std::move(builder), [&](gui::Ui& child) { inner.emplace(body(child)); });
        return InnerResponse<R>{std::move(*inner), response};
    }
}

}  // namespace ondrel::ecomp
