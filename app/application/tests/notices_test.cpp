#include "ondrel/application/notices.hpp"

#include <string>

#include <gtest/gtest.h>

namespace ondrel::application {
namespace {

TEST(Notices, HeadingListAndClosingLine) {
    const std::string text = notices_text();
    EXPECT_TRUE(text.starts_with("Ondrel \u2014 Open-source software notices\n\n")) << text;
    for (const char* row : {"\nDear ImGui 1.86 \u2014 MIT\n", "\nSDL 2.26.5 \u2014 Zlib\n",
                            "\nOpenSSL libcrypto 3.0 \u2014 Apache-2.0\n",
                            "\nNoto Sans CJK SC (font) 2.004 \u2014 OFL-1.1\n"}) {
        EXPECT_NE(text.find(row), std::string::npos) << row;
    }
    // The data's own columns (packages, library names) stay out of the text.
    EXPECT_EQ(text.find('\t'), std::string::npos);
    EXPECT_EQ(text.find("libsdl2-2.0-0"), std::string::npos);
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_TRUE(text.ends_with("in the folder \"licences\".\n")) << text;
}

}  // namespace
}  // namespace ondrel::application
