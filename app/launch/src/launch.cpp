#include "ondrel/launch/launch.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "ondrel/app/app_icon.hpp"
#include "ondrel/application/status_texts.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/gl_textures/gl_texture_store.hpp"
#include "ondrel/platform/desktop_bus.hpp"

namespace ondrel::launch {

namespace {

// Without a display server SDL falls back to drivers that draw nowhere, and
// the window would run unseen with no way to close it.
bool has_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

window::WindowOptions native_options(std::string_view identifier, std::string_view title) {
    window::WindowOptions o;
    o.title = std::string(title);
    o.app_name = "Ondrel";
    o.app_id = std::string(kAppIdPrefix) + "." + std::string(identifier);
    o.inner_size = {1380.0F, 860.0F};
    o.min_inner_size = {980.0F, 620.0F};
    o.corner_radius = ecomp::kWindowCornerRadius;
    o.icon = app::app_icon();
    o.desktop_theme_bus = platform::session_bus_address();
    o.background = ecomp::ThemeTokens::dark_preset().background;
    return o;
}

FirstPaint first_paint(settings::SettingsStore store) {
    // The defaults, as the application takes them, when nothing can be read.
    auto loaded = store.load();
    const settings::Settings saved = loaded && *loaded ? std::move(**loaded) : settings::Settings{};
    const bool light = saved.theme == settings::ThemePreference::Light;
    return {
        (light ? ecomp::ThemeTokens::light_preset() : ecomp::ThemeTokens::dark_preset()).background,
        application::parse_language_code(saved.language_code)};
}

tl::expected<void, std::string> launch_native_window(std::optional<std::string> startup_path,
                                                     application::MainWindowView view) {
    if (!has_display()) {
        return tl::unexpected(std::string(kNoDisplayError));
    }
    window::WindowOptions options = native_options("ondrel", "Ondrel");
    const FirstPaint first = first_paint(settings::SettingsStore());
    options.background = first.background;
    // The saved language's fonts bake while the window and its GL context
    // are made; the application finds them installed.
    options.prepare = [language = first.language](gui::Context& ctx) {
        application::install_app_fonts(ctx);
        ecomp::set_language(ctx, language);
        ctx.bake_fonts_ahead();
    };
    auto opened = window::NativeWindow::open(std::move(options));
    if (!opened) return tl::unexpected(std::move(opened.error()));
    window::NativeWindow& win = **opened;
    {
        // Dropped before the window, while its GL context still exists: the
        // wall stops its cameras and releases its textures, the worker lets
        // its job go, and the store deletes whatever texture is left.
        gl_textures::GlTextureStore textures;
        const std::unique_ptr<application::DiagnosticsApp> app =
            application::create_app(win.ctx(), std::move(startup_path), std::move(view), textures);
        win.run([&app](gui::Ui& root) { app->update(root); });
    }
    return {};
}

tl::expected<void, std::string> run_gui(std::optional<std::string> startup_path,
                                        application::MainWindowView view) {
    return launch_native_window(std::move(startup_path), std::move(view));
}

tl::expected<void, std::string> WindowGui::run_gui(std::optional<std::string> startup_source) {
    return launch::run_gui(std::move(startup_source), view_);
}

}  // namespace ondrel::launch
