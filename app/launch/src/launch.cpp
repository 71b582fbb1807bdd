#include "ondrel/launch/launch.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "ondrel/app/app_icon.hpp"
#include "ondrel/cameras/texture_store.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/platform/desktop_bus.hpp"

namespace ondrel::launch {

namespace {

// Camera frames get ids but are not drawn yet: the live wall's view comes
// later, and with it the textures on the GPU.
class UnshownTextures final : public cameras::TextureStore {
  public:
    cameras::TextureId create(const std::string&, const cameras::RgbImage&) override {
        return next_++;
    }
    void update(cameras::TextureId, const cameras::RgbImage&) override {}
    void release(cameras::TextureId) override {}

  private:
    cameras::TextureId next_ = 1;
};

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
    return o;
}

tl::expected<void, std::string> launch_native_window(std::optional<std::string> startup_path,
                                                     application::MainWindowView view) {
    if (!has_display()) {
        return tl::unexpected(std::string(kNoDisplayError));
    }
    auto opened = window::NativeWindow::open(native_options("ondrel", "Ondrel"));
    if (!opened) return tl::unexpected(std::move(opened.error()));
    window::NativeWindow& win = **opened;
    UnshownTextures textures;
    {
        // Dropped before the window: the wall stops its cameras, the worker
        // lets its job go.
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
