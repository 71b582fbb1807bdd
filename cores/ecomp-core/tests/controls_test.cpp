/*
 * Checks the measurements control_metrics returns for a size class and a density flag, along with
 * two defaults of the tone type.
 */
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/controls.hpp"

namespace ondrel::ecomp {
namespace {

TEST(ControlSize, MetricsByClassAndDensity) {
    struct Case {
        ControlSize size;
        bool comfortable;
        ControlMetrics want;
    };
    // Small gives the same result for both densities, while Auto depends on the flag: comfortable
    // Auto equals Medium.
    const std::vector<Case> cases = {
        {ControlSize::Small, true, {24.0F, 12.0F, 14.0F, 9.0F, 5}},
        {ControlSize::Small, false, {24.0F, 12.0F, 14.0F, 9.0F, 5}},
        {ControlSize::Medium, false, {28.0F, 13.0F, 16.0F, 12.0F, 5}},
        {ControlSize::Large, false, {34.0F, 13.5F, 17.0F, 15.0F, 6}},
        {ControlSize::Auto, true, {28.0F, 13.0F, 16.0F, 12.0F, 5}},
        // Compact Auto is not quite Small: its icon is 14.5.
        {ControlSize::Auto, false, {24.0F, 12.0F, 14.5F, 9.0F, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(control_metrics(c.size, c.comfortable), c.want)
            << static_cast<int>(c.size) << " " << c.comfortable;
    }
    // Fixes the number behind Tone::None, so a tone inserted before it fails here. A badge without
    // an explicit tone is Neutral, not None.
    EXPECT_EQ(static_cast<int>(Tone::None), 5);
    EXPECT_EQ(BadgeOptions{}.tone, Tone::Neutral);
}

}  // namespace
}  // namespace ondrel::ecomp
