/*
 * Shows the settings dialog and turns its input into actions. Theme and language take effect
 * through actions appended on the click, and their highlighted button follows the snapshot.
 * Transport, user agent, duration and timeout are edited straight in the draft and go out together
 * in one SavePreferences when the save button is clicked. Body and footer are callbacks that run
 * inside show_dialog, and the footer reports its click through a flag that is read after the
 * dialog returns. The choices share a helper that wraps buttons over several lines.
 */
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs.hpp"
#include "ondrel/application/status_texts.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/dialog.hpp"
#include "ondrel/ecomp/slider.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::shell {

namespace act = application::actions;
using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;

namespace {

constexpr float kSliderWidth = 190.0F;
const gui::FontId kHeadingFont{12.0F, gui::FontFamily::Proportional, {}};

// The order is part of the contract: the settings body compares a button's index with the numeric
// value of LanguageId, so an entry out of step with that enum would highlight the wrong language.
// Each language is named in its own script, so it can be found whatever language is active.
constexpr std::array<LanguageChoice, 10> kLanguages{{
    {"English", "en"},
    {"简体中文", "zh-CN"},
    {"繁體中文", "zh-TW"},
    {"日本語", "ja"},
    {"한국어", "ko"},
    {"Deutsch", "de"},
    {"Français", "fr"},
    {"Español", "es"},
    {"Português", "pt"},
    {"Русский", "ru"},
}};
// Indexes are cast to and from probe::UserAgentPreset, so the labels must stay in that enum's
// order and number.
constexpr std::array<std::string_view, 5> kUserAgents{"Ondrel", "LibVLC", "FFmpeg (Lavf)", "OpenCV",
                                                      "go2rtc / Frigate"};

// A row of small Ghost buttons that starts a new line where the next would
// not fit; `selected(i)` is asked as each button is drawn, so a click shows
// on the buttons after it at once. Returns the clicked button.
std::optional<std::size_t> show_choice_row(gui::Ui& ui, std::span<const std::string_view> labels,
                                           const std::function<bool(std::size_t)>& selected,
                                           const std::function<void(std::size_t)>& on_click) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const ecomp::ControlMetrics m =
        ecomp::control_metrics(ecomp::ControlSize::Small, tokens.comfortable);
    gui::FontId font;
    // The style's button font is used when there is one, otherwise a default FontId; the size is
    // then set to that of a small control. The widths measured below are right only while this
    // matches the font the buttons are drawn with.
    if (const gui::FontId* button = ui.style().text_style(gui::TextStyle::Button)) font = *button;
    font.size = m.font_size;
    const float spacing = ui.item_spacing().x;
    const float room = ui.available_width();

    // Lines of buttons, by the width each will take.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    float used = 0.0F;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The text's unwrapped width plus padding on both sides, and at least the height, so a
        // very short label still gets a square button.
        const float w = std::max(m.height, ui.ctx().layout(labels[i], font, gui::TextWrap::None,
                                                           std::numeric_limits<float>::infinity())
                                                   .size.x +
                                               2.0F * m.padding_x);
        if (lines.empty() || (used > 0.0F && used + spacing + w > room)) {
            lines.emplace_back(i, i);
            used = 0.0F;
        }
        used += (used > 0.0F ? spacing : 0.0F) + w;
        lines.back().second = i + 1;
    }
    std::optional<std::size_t> clicked;
    for (const auto& line : lines) {
        // Plain names: a lambda may not capture structured bindings in C++20.
        const std::size_t first = line.first;
        const std::size_t end = line.second;
        (void)show_row(ui, m.height, [&](gui::Ui& row) {
            for (std::size_t i = first; i < end; ++i) {
                ecomp::ButtonOptions o;
                o.label = labels[i];
                o.variant = ecomp::ButtonVariant::Ghost;
                o.size = ecomp::ControlSize::Small;
                o.selected = selected(i);
                if (ecomp::show_button(row, o).clicked) {
                    clicked = i;
                    // Called inside the loop, before the next button asks `selected`, so choices
                    // kept in the draft already show the new value there.
                    on_click(i);
                }
            }
        });
    }
    return clicked;
}

void show_heading(gui::Ui& ui, std::string_view text, gui::Color32 colour) {
    (void)ui.label_styled(text, kHeadingFont, colour, gui::TextWrap::Wrap);
}

// A label and, as the row's next item, its slider.
template <class T>
void show_slider_row(gui::Ui& ui, std::string_view label, gui::Color32 colour, T& value,
                     const ecomp::SliderOptions& options) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const float h = ecomp::control_metrics(ecomp::ControlSize::Auto, tokens.comfortable).height;
    (void)show_row(ui, h, [&](gui::Ui& row) {
        (void)row.label_styled(label, kHeadingFont, colour, gui::TextWrap::None);
        (void)ecomp::show_slider(row, value, options);
    });
}

}  // namespace

// The span points at a constant with static storage, so callers may keep it.
std::span<const LanguageChoice> language_choices() {
    return kLanguages;
}

// Lays out the dialog's content from top to bottom. Callbacks given to the choice rows run during
// the draw, so they can safely capture the local arrays by reference.
void show_settings_body(gui::Ui& ui, const AppSnapshot& snapshot, const ecomp::CatalogRef& catalog,
                        ViewState& draft, std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    ui.set_item_spacing({ui.item_spacing().x, 11.0F});

    show_heading(ui, catalog.lookup(i18n::keys::set_appearance), tokens.text);
    constexpr std::array themes{settings::ThemePreference::Dark, settings::ThemePreference::Light,
                                settings::ThemePreference::System};
    // Must run parallel to `themes` above, as one index picks both the label and the preference.
    const std::array<std::string_view, 3> theme_labels{
        catalog.lookup(i18n::keys::set_theme_dark), catalog.lookup(i18n::keys::set_theme_light),
        catalog.lookup(i18n::keys::set_theme_system)};
    (void)show_choice_row(
        ui, theme_labels, [&](std::size_t i) { return themes[i] == snapshot.settings.theme; },
        [&](std::size_t i) { actions.emplace_back(act::SetTheme{themes[i]}); });

    show_heading(ui, catalog.lookup(i18n::keys::set_language), tokens.text);
    // The saved code is parsed to a LanguageId once and then compared by index with the buttons,
    // instead of matching code strings.
    const ecomp::LanguageId current =
        application::parse_language_code(snapshot.settings.language_code);
    std::array<std::string_view, kLanguages.size()> language_labels{};
    for (std::size_t i = 0; i < kLanguages.size(); ++i) language_labels[i] = kLanguages[i].label;
    (void)show_choice_row(
        ui, language_labels, [&](std::size_t i) { return static_cast<std::size_t>(current) == i; },
        [&](std::size_t i) {
            // The action carries an owned string of the code, not a view.
            actions.emplace_back(act::SetLanguage{std::string(kLanguages[i].code)});
        });

    show_heading(ui, catalog.lookup(i18n::keys::set_transport), tokens.text);
    constexpr std::array transports{model::Transport::AutoDual, model::Transport::Tcp,
                                    model::Transport::Udp};
    const std::array<std::string_view, 3> transport_labels{transport_label(transports[0]),
                                                           transport_label(transports[1]),
                                                           transport_label(transports[2])};
    (void)show_choice_row(
        ui, transport_labels, [&](std::size_t i) { return transports[i] == draft.pref_transport; },
        [&](std::size_t i) { draft.pref_transport = transports[i]; });

    show_heading(ui, catalog.lookup(i18n::keys::set_user_agent), tokens.text);
    (void)show_choice_row(
        ui, kUserAgents,
        [&](std::size_t i) { return static_cast<std::size_t>(draft.pref_user_agent) == i; },
        [&](std::size_t i) { draft.pref_user_agent = static_cast<probe::UserAgentPreset>(i); });

    // Probe length in whole seconds, from 1 to 30. The slider writes straight to the draft, and
    // the value leaves the dialog with SavePreferences.
    ecomp::SliderOptions duration;
    duration.id = "ondrel-pref-duration";
    duration.label = catalog.lookup(i18n::keys::set_duration);
    duration.suffix = " s";
    duration.min = 1;
    duration.max = 30;
    duration.step = 1;
    duration.width = kSliderWidth;
    show_slider_row(ui, duration.label, tokens.text, draft.pref_duration_secs, duration);

    // Milliseconds in steps of 500, from 1000 to 15000, which makes 29 positions. The id differs
    // from the duration slider's so that the two keep separate widget state.
    ecomp::SliderOptions timeout;
    timeout.id = "ondrel-pref-timeout";
    timeout.label = catalog.lookup(i18n::keys::set_timeout);
    timeout.suffix = " ms";
    timeout.min = 1000;
    timeout.max = 15000;
    timeout.step = 500;
    timeout.width = kSliderWidth;
    show_slider_row(ui, timeout.label, tokens.text, draft.pref_timeout_ms, timeout);
}

// Sets the flag on a click and never clears it, so the caller must start it at false.
void show_settings_save_button(gui::Ui& ui, const ecomp::CatalogRef& catalog, bool& save_clicked) {
    ecomp::ButtonOptions o;
    o.label = catalog.lookup(i18n::keys::set_save);
    // The dialog's one confirming button.
    o.variant = ecomp::ButtonVariant::Primary;
    if (ecomp::show_button(ui, o).clicked) save_clicked = true;
}

void show_settings_footer(gui::Ui& ui, float inner_width, const ecomp::CatalogRef& catalog,
                          bool& save_clicked) {
    // A rectangle of zero height claims the full inner width without adding height. The
    // right-to-left row below then has the whole width to push the button to the far end.
    ui.expand_to_include(gui::Rect::from_min_size(ui.cursor(), {inner_width, 0.0F}));
    gui::UiBuilder right;
    right.layout = gui::Layout::right_to_left(gui::Align::Center);
    (void)ui.child(std::move(right),
                   [&](gui::Ui& end) { show_settings_save_button(end, catalog, save_clicked); });
}

// The catalog, the flag and both callbacks are locals that the callbacks capture by reference,
// which works because show_dialog is given them for this one call.
void show_preferences_dialog(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft,
                             std::vector<Action>& actions) {
    gui::Context& ctx = root.ctx();
    const ecomp::CatalogRef catalog = i18n::product_catalog(ctx);
    bool save_clicked = false;

    ecomp::DialogOptions o;
    o.id_salt = gui::Id::from_text("ondrel-settings");
    o.title = catalog.lookup(i18n::keys::set_title);
    o.close_label = "Close";
    o.width = 552.0F;
    const auto body = [&](gui::Ui& ui) {
        show_settings_body(ui, snapshot, catalog, draft, actions);
    };
    const auto footer = [&](gui::Ui& ui) {
        show_settings_footer(ui, ui.max_rect().width(), catalog, save_clicked);
    };
    const ecomp::DialogResponse response =
        ecomp::show_dialog(ctx, o, body, gui::FunctionRef<void(gui::Ui&)>(footer));

    // Saving is tested first, so a frame that reports both a save and a dismissal still saves. A
    // plain dismissal sends no SavePreferences, but theme and language actions appended on earlier
    // clicks are not taken back.
    if (save_clicked) {
        actions.emplace_back(act::SavePreferences{draft.pref_timeout_ms, draft.pref_duration_secs,
                                                  draft.pref_user_agent, draft.pref_transport});
        draft.active_modal = ActiveModal::None;
    } else if (response.dismissed) {
        draft.active_modal = ActiveModal::None;
    }
}

}  // namespace ondrel::shell
