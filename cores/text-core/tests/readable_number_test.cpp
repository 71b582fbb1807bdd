#include "ondrel/text/readable_number.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::text {
namespace {

struct Case {
    double value;
    std::string text;
};

TEST(ReadableNumber, MillisecondsAndPercentagesKeepOneDecimalBelowAThousand) {
    const std::vector<Case> cases = {
        {75.10500000000002, "75.1"},
        {103.64999999999999, "103.6"},
        {8.750599, "8.8"},
        {378.6, "378.6"},
        {142.0, "142"},
        {0.04, "0"},
        {-0.04, "0"},   // no "-0" for a value that rounds away
        {0.05, "0.1"},  // 0.05000000000000000277 is above the tie
        {999.94, "999.9"},
        {999.96, "1000"},
        {1234.5, "1234"},  // ties to even
        {1235.5, "1236"},
        {65000.25, "65000"},
        {-12.25, "-12.2"},
        {0.0, "0"},
        {std::nan(""), "—"},
        {std::numeric_limits<double>::infinity(), "—"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readable_ms(c.value), c.text) << c.text;
        EXPECT_EQ(readable_percent(c.value), c.text) << c.text;
    }
    EXPECT_EQ(readable_percent(static_cast<double>(0.15F * 100.0F)), "15");
    EXPECT_EQ(readable_percent(static_cast<double>(0.625F * 100.0F)), "62.5");
}

TEST(ReadableNumber, BitRatesAreWholeFromAHundredUp) {
    const std::vector<Case> cases = {
        {2110.6843212473705, "2111"},
        {96.43, "96.4"},
        {100.0, "100"},
        {99.94, "99.9"},
        {99.96, "100"},
        {100.5, "100"},  // ties to even
        {6631.267999999999, "6631"},
        {0.0, "0"},
        {-0.01, "0"},
        {12.0, "12"},
        {std::nan(""), "—"},
    };
    for (const auto& c : cases) EXPECT_EQ(readable_kbps(c.value), c.text) << c.text;
}

TEST(ReadableNumber, KilobytesKeepOneDecimal) {
    const std::vector<Case> cases = {
        {36.750977, "36.8"}, {60.0, "60"},      {37.939453125, "37.9"},
        {0.0009765625, "0"}, {1024.04, "1024"}, {-std::numeric_limits<double>::infinity(), "—"},
    };
    for (const auto& c : cases) EXPECT_EQ(readable_kilobytes(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace ondrel::text
