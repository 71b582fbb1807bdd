#include "ondrel/text/readable_number.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ondrel/text/number_format.hpp"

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
        {-std::numeric_limits<double>::infinity(), "—"},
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

TEST(ReadableNumber, FixedRoundsTheExactBinaryValueTiesToEven) {
    const std::vector<std::tuple<double, int, std::string>> cases = {
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {-0.5, 0, "-0"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {2.345, 2, "2.35"},  // 2.34500000000000019984...
        {2.675, 2, "2.67"},  // 2.67499999999999982236...
        {12.0, 1, "12.0"},
        {99.95, 1, "100.0"},
        {-0.04, 1, "-0.0"},
        {1e23, 0, "99999999999999991611392"},  // the exact value, not the shortest
        {7.0, -1, "7"},
    };
    for (const auto& [value, decimals, text] : cases)
        EXPECT_EQ(format_fixed(value, decimals), text) << text;
    EXPECT_EQ(format_fixed_signed(1.25, 1), "+1.2");
    EXPECT_EQ(format_fixed_signed(-1.25, 1), "-1.2");
    EXPECT_EQ(format_fixed_signed(0.0, 1), "+0.0");
    EXPECT_EQ(format_fixed_signed(-0.01, 1), "-0.0");
}

// Every fixed text of the program was fmt's "{:.Nf}" before it came here, and
// texts people have seen (and session files hold) must not move: the same
// bytes for ties, negatives, huge and subnormal values and random doubles of
// every magnitude.
TEST(ReadableNumber, FixedGivesFmtsTextForEveryFiniteValue) {
    // Ties and values near them, then subnormal ones, integers past 2^53 and
    // huge ones written out in full; the negatives of all of them come below.
    std::vector<double> values = {0.0,  -0.0, 0.0005, 0.005,  0.05,   0.15,
                                  0.25, 0.35, 33.25,  999.95, 1234.5, 1235.5};
    for (const double v : {5e-324, 1e-300, 4294967296.0005, 9007199254740993.0, 1e21, 1e22, 1e23,
                           std::numeric_limits<double>::max()})
        values.push_back(v);
    for (int d = 0; d <= 4; ++d) {
        for (int k = 1; k < 200; k += 2) values.push_back(k * 0.5 / std::pow(10.0, d));
    }
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;  // xorshift: the same values every run
    while (values.size() < 1500) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = 0.0;
        std::memcpy(&value, &state, sizeof value);
        // One value in four from the bits of any double, the rest from 0.001 to 1e9.
        if (values.size() % 4 != 0) {
            value = static_cast<double>(state >> 11) / 9007199254740992.0 *
                    std::pow(10.0, static_cast<double>(state % 13) - 3.0);
        }
        if (std::isfinite(value)) values.push_back(value);
    }
    const std::size_t positive = values.size();
    for (std::size_t i = 0; i < positive; ++i) values.push_back(-values[i]);

    std::array<char, 400> buffer{};
    for (const double value : values) {
        for (int decimals = 0; decimals <= 3; ++decimals) {
            const std::string want = fmt::format("{:.{}f}", value, decimals);
            ASSERT_EQ(format_fixed(value, decimals), want) << value;
            ASSERT_EQ(format_fixed_signed(value, decimals),
                      fmt::format("{:+.{}f}", value, decimals))
                << value;
            const std::size_t n = format_fixed_to(buffer, value, decimals);
            ASSERT_EQ(std::string_view(buffer.data(), n), want) << value;
        }
        ASSERT_EQ(plain_number(value), format_shortest(value)) << value;
    }
}

TEST(ReadableNumber, PlainNumberIsTheShortestTextThatReadsBack) {
    const std::vector<Case> cases = {
        {412.0, "412"},
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {1.15 * 700, "804.9999999999999"},
        {1.25 * 33.3, "41.625"},
        {1.15 * 500, "575"},
        {-3.0, "-3"},
        {1e21, "1000000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(plain_number(c.value), c.text) << c.text;
}

TEST(ReadableNumber, FixedIntoABufferCutsAtItsEnd) {
    std::array<char, 4> small{};
    EXPECT_EQ(format_fixed_to(small, 123456.5, 1), 4u);
    EXPECT_EQ(std::string_view(small.data(), 4), "1234");
    EXPECT_EQ(format_fixed_to(std::span<char>(small.data(), 2), std::nan(""), 1), 2u);
}

// One spelling for what is not a number, in every form a person reads: the
// dash the measured forms always gave, where fmt wrote "nan" and "inf".
TEST(ReadableNumber, NotANumberReadsADashInEveryForm) {
    const double inf = std::numeric_limits<double>::infinity();
    std::array<char, 16> buffer{};
    for (const double value : {std::nan(""), -std::nan(""), inf, -inf}) {
        EXPECT_EQ(format_fixed(value, 1), "—") << value;
        EXPECT_EQ(format_fixed_signed(value, 2), "—") << value;
        EXPECT_EQ(std::string_view(buffer.data(), format_fixed_to(buffer, value, 3)), "—") << value;
        EXPECT_EQ(plain_number(value), "—") << value;
        EXPECT_EQ(readable_ms(value), "—") << value;
        EXPECT_EQ(readable_percent(value), "—") << value;
        EXPECT_EQ(readable_kbps(value), "—") << value;
    }
}

}  // namespace
}  // namespace ondrel::text
