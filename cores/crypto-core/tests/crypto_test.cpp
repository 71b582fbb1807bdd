/*
 * Tests digests against known values, random filling, and process exit while a detached thread is
 * still inside these calls. The exit case runs in child processes, judged by exit code and error
 * output.
 */
#include "ondrel/crypto/crypto.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace ondrel::crypto {
namespace {

// Two lower-case digits per byte, zero-padded so that 0x0a gives "0a"; the buffer's third char
// holds the terminator.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

TEST(CryptoTest, DigestsMatchTheirReferenceValues) {
    struct Case {
        DigestKind kind;
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        {DigestKind::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {DigestKind::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {DigestKind::Sha256, "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {DigestKind::Sha256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& c : cases) {
        const auto value = digest(c.kind, c.input);
        // Stops the test here on failure, since the next line dereferences the value.
        ASSERT_TRUE(value) << c.input;
        EXPECT_EQ(hex(*value), c.expected) << c.input;
    }
}

TEST(CryptoTest, RandomFillsDiffer) {
    std::array<std::uint8_t, 16> first{};
    std::array<std::uint8_t, 16> second{};
    ASSERT_TRUE(fill_random(first));
    ASSERT_TRUE(fill_random(second));
    // Two 16-byte draws match by chance once in 2^128, so equality means the buffers were not
    // randomly filled. The empty span below needs no bytes and succeeds.
    EXPECT_NE(first, second);
    EXPECT_TRUE(fill_random({}));
}

// A thread still hashing and drawing random bytes while the process exits,
// as a cancelled probe the window let go may be: the exit neither crashes nor
// leaves leaks for the sanitizer to report (its output would fail the match).
TEST(CryptoDeathTest, ExitWhileAnotherThreadHashes) {
    // This style runs the test binary afresh for each child, so libcrypto is first initialised
    // there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Where the exit catches the thread varies with scheduling, so several attempts cover more
    // interleavings.
    for (int attempt = 0; attempt < 5; ++attempt) {
        EXPECT_EXIT(
            {
                std::atomic<bool> busy{false};
                std::thread([&busy] {
                    std::array<std::uint8_t, 16> nonce{};
                    // Never ends and is never joined. The captured flag stays valid because
                    // std::exit does not unwind the stack that holds it.
                    for (;;) {
                        (void)fill_random(nonce);
                        (void)digest(DigestKind::Md5, "user:realm:password");
                        (void)digest(DigestKind::Sha256, "GET:/live");
                        // Set only after a full round, so the exit starts with libcrypto already
                        // in use.
                        busy.store(true);
                    }
                }).detach();
                while (!busy.load()) std::this_thread::yield();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "^$");
    }
}

}  // namespace
}  // namespace ondrel::crypto
