/*
 * Checks the codec from both sides: known vectors and all byte values must survive a round trip,
 * while malformed text must fail with an exact kind and offset. The rejection table also pins the
 * order of the decoder's checks, because some entries break more than one rule. Optional padding
 * and the wording of error messages have their own tests.
 */
#include "ondrel/base64/base64.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::base64 {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, EncodesRfc4648Vectors) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(encode(plain), encoded) << plain;
        const auto back = decode(encoded);
        // Asserted rather than expected, because the next line dereferences the result.
        ASSERT_TRUE(back) << encoded;
        EXPECT_EQ(as_text(*back), plain);
    }
}

TEST(Base64, UsesTheWholeStandardAlphabet) {
    // 256 bytes leave a remainder of one after groups of three, so the round trip covers a padded
    // ending too.
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    const std::string text = encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    const auto back = decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all);
    // H.264 parameter sets as announced in SDP.
    const auto sps = decode("Z0IAH5WoFAFuQA==");
    ASSERT_TRUE(sps);
    // The low five bits of the first H.264 NAL byte are its type, and 7 is a sequence parameter
    // set; "Z0" decodes to 0x67, which gives 7.
    EXPECT_EQ((*sps)[0] & 0x1F, 7);
}

struct BadCase {
    std::string text;
    Padding padding;
    DecodeErrorKind kind;
    std::size_t position;
};

// Offsets follow the check that fails. Padding errors point just past the last non-padding
// character, so "Zg=" gives 2, and a length error points at the lone leftover character, so
// "Zm9vY" gives 4. In "Zg==Zg==" only the final "==" is split off, leaving the inner "=" at offset
// 2 as an invalid character.
TEST(Base64, RejectsNonCanonicalText) {
    const std::vector<BadCase> cases = {
        {"Zm9v YmFy", Padding::required, DecodeErrorKind::invalid_character, 4},
        {"Zm9v\n", Padding::required, DecodeErrorKind::invalid_character, 4},
        {"Zm9-", Padding::required, DecodeErrorKind::invalid_character, 3},  // URL-safe alphabet
        {"Zg==Zg==", Padding::required, DecodeErrorKind::invalid_character, 2},
        {"====", Padding::optional, DecodeErrorKind::invalid_character, 0},
        {"Z", Padding::optional, DecodeErrorKind::invalid_length, 0},
        {"Zm9vY", Padding::required, DecodeErrorKind::invalid_length, 4},
        {"Zg", Padding::required, DecodeErrorKind::invalid_padding, 2},
        {"Zm8", Padding::required, DecodeErrorKind::invalid_padding, 3},
        {"Zg=", Padding::required, DecodeErrorKind::invalid_padding, 2},
        {"Zg=", Padding::optional, DecodeErrorKind::invalid_padding, 2},
        {"Zm8==", Padding::required, DecodeErrorKind::invalid_padding, 3},
        {"Zm9v=", Padding::optional, DecodeErrorKind::invalid_padding, 4},
        {"Zh==", Padding::required, DecodeErrorKind::nonzero_trailing_bits, 1},
        {"Zh", Padding::optional, DecodeErrorKind::nonzero_trailing_bits, 1},
        {"Zm9=", Padding::required, DecodeErrorKind::nonzero_trailing_bits, 2},
    };
    for (const auto& c : cases) {
        const auto result = decode(c.text, c.padding);
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error().kind, c.kind) << c.text;
        EXPECT_EQ(result.error().position, c.position) << c.text;
    }
}

TEST(Base64, OptionalPaddingAcceptsBothForms) {
    for (const std::string text : {"Zm8", "Zm8=", "Zg", "Zg==", "Zm9v", ""}) {
        const auto result = decode(text, Padding::optional);
        ASSERT_TRUE(result) << text;
        // The encoder writes padding even where the input left it out, so only the prefix is
        // compared: "Zm8" against "Zm8=".
        EXPECT_EQ(encode(*result).substr(0, text.size()), text);
    }
}

TEST(Base64, DescribesErrors) {
    EXPECT_EQ(describe(decode("Zm 9").error()), "invalid base64 character at offset 2");
    EXPECT_EQ(describe(decode("Zh==").error()), "non-zero trailing bits in base64 at offset 1");
    EXPECT_EQ(describe(decode("Zg").error()), "invalid base64 padding at offset 2");
    EXPECT_EQ(describe(decode("Z").error()), "invalid base64 length at offset 0");
}

}  // namespace
}  // namespace ondrel::base64
