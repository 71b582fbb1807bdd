#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ondrel/json/writer.hpp"

namespace ondrel::json {
namespace {

TEST(WriterTest, F64Forms) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {4000, "4000.0"},
        {0.5, "0.5"},
        {1.5e-5, "0.000015"},
        {1e-5, "0.00001"},
        {1e-6, "1e-6"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e+308, "1.7976931348623157e+308"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.5, "-2.5"},
        {123456.789, "123456.789"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-1.25e20, "-1.25e+20"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_f64(c.value), c.text) << c.text;
    }
}

}  // namespace
}  // namespace ondrel::json
