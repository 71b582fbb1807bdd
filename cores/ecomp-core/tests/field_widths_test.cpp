#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "components/field_frame/field_frame.hpp"
#include "ondrel/ecomp/select.hpp"

namespace ondrel::ecomp {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(FieldWidths, OneTableForTheThreeWidgets) {
    struct Case {
        float available;
        std::optional<float> request;
        float secret;
        float search;
        float select_button;
    };
    const std::vector<Case> cases = {
        {500, std::nullopt, 260, 280, 180},
        {200, std::nullopt, 200, 200, 180},
        {500, 10.0F, 64, 72, 72},
        {500, 30.0F, 64, 72, 72},
        {50, 30.0F, 50, 50, 72},
        {10, 30.0F, 24, 24, 72},
        {0, std::nullopt, 24, 24, 72},
        {500, 900.0F, 500, 500, 500},
        {500, nan, 500, 500, 500},
        {500, inf, 500, 500, 500},
        {inf, std::nullopt, 260, 280, 180},
        {inf, 10.0F, 64, 72, 72},
        {inf, 900.0F, 900, 900, 900},
        {inf, nan, 240, 240, 180},
        {nan, std::nullopt, 260, 280, 180},
        {nan, 10.0F, 64, 72, 72},
        {nan, 900.0F, 900, 900, 900},
        {nan, nan, 240, 240, 180},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.available) + " / " +
                                 (c.request ? std::to_string(*c.request) : std::string("none"));
        EXPECT_EQ(resolve_field_width(c.request, 260.0F, 64.0F, c.available), c.secret) << name;
        EXPECT_EQ(resolve_field_width(c.request, 280.0F, 72.0F, c.available), c.search) << name;
        EXPECT_EQ(select_button_width(c.request, c.available), c.select_button) << name;
    }
}

TEST(FieldWidths, SelectPopup) {
    // Popup: min(max(screen - 24, 140), popup_width or max(button before the floor, 220)).
    EXPECT_EQ(select_popup_width(30.0F, std::nullopt, 800, 800), 220.0F);
    EXPECT_EQ(select_popup_width(std::nullopt, std::nullopt, 100, 800), 220.0F);
    EXPECT_EQ(select_popup_width(400.0F, std::nullopt, 300, 800), 300.0F);
    EXPECT_EQ(select_popup_width(400.0F, std::nullopt, 800, 300), 276.0F);
    EXPECT_EQ(select_popup_width(30.0F, 500.0F, 800, 200), 176.0F);
    EXPECT_EQ(select_popup_width(30.0F, std::nullopt, 800, 50), 140.0F);
}

}  // namespace
}  // namespace ondrel::ecomp
