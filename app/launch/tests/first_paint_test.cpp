#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/launch/launch.hpp"

namespace ondrel::launch {
namespace {

// The window's first paint follows the saved theme, so a light user never
// sees a dark window before the first frame.
TEST(FirstPaint, IsTheSavedThemesBackground) {
    const auto dark = ecomp::ThemeTokens::dark_preset().background;
    const auto light = ecomp::ThemeTokens::light_preset().background;
    ASSERT_NE(dark, light);
    const auto dir = std::filesystem::temp_directory_path() / "ondrel-first-paint-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct Case {
        std::optional<settings::ThemePreference> saved;  // none: no file
        gui::Color32 painted;
    };
    const Case cases[] = {
        {settings::ThemePreference::Light, light},
        {settings::ThemePreference::Dark, dark},
        {settings::ThemePreference::System, dark},
        {std::nullopt, dark},
    };
    for (const Case& c : cases) {
        const auto file = dir / "settings.json";
        std::filesystem::remove(file);
        if (c.saved) {
            settings::Settings s;
            s.theme = *c.saved;
            ASSERT_TRUE(settings::SettingsStore(file).save(s));
        }
        EXPECT_EQ(first_paint(settings::SettingsStore(file)).background, c.painted)
            << (c.saved ? static_cast<int>(*c.saved) : -1);
    }
    // A damaged file: the dark theme, as the application will read it.
    std::ofstream(dir / "settings.json") << "{ not json";
    EXPECT_EQ(first_paint(settings::SettingsStore(dir / "settings.json")).background, dark);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrel::launch
