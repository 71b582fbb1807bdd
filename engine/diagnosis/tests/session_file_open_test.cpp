/*
 * Checks that opening a session archive gives either the session or an error text, for good,
 * legacy, missing, cut, very large and memory-starved input. The global allocation operators are
 * replaced throughout the test program, and a thread-local threshold makes large requests fail on
 * the thread that sets it. The fixture gives each test its own directory, writes archives there,
 * and clears both directory and threshold afterwards. Most tests encode or write bytes, open them
 * again and compare the result with the session or message expected.
 */
#include <ondrel/diagnosis/session_file_open.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/model/session_file.hpp>

namespace {

// While set on a thread, any allocation of at least this many bytes on that
// thread fails as if memory had run out.
thread_local std::size_t t_fail_from = 0;

// A threshold of 0 switches the failures off. With it at 1048576, a request for 1048575 bytes
// still reaches malloc and one for 1048576 throws. Zero bytes are asked for as one, because
// malloc(0) may return null and would then pass for exhausted memory.
void* allocate(std::size_t n) {
    if (t_fail_from != 0 && n >= t_fail_from) throw std::bad_alloc();
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

// Every unaligned form is replaced, so that what one of them allocates is
// always released by another of them. The replacements pair malloc with free; GCC cannot see that
// they stand in for the global operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
// An exception leaving a noexcept function ends the program, so the simulated failure has to
// become a null pointer here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// Goes through the single-object nothrow form, so the threshold and the null result apply to
// arrays too.
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    return operator new(n, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The size is ignored because free needs the pointer alone.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace ondrel::diagnosis {
namespace {

class SessionFileOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name together keep concurrent runs, and the tests within one
        // run, out of each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               fmt::format("ondrel-open-{}-{}", ::getpid(),
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // Cleared before anything else, since a test left by an exception may still have the
        // threshold set, and the directory removal may allocate.
        t_fail_from = 0;
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path write(const std::string& name, std::string_view bytes) {
        const auto path = dir_ / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a caller opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path save(const std::string& name, const model::StreamSession& s) {
        const auto bytes = model::encode_session_file(s);
        // ASSERT_TRUE would need a function returning void. If encoding fails, the test is marked
        // as failed and goes on with an empty file.
        EXPECT_TRUE(bytes.has_value());
        return write(name, bytes.value_or(""));
    }

    std::filesystem::path dir_;
};

TEST_F(SessionFileOpen, ExampleRoundTripsWithFreshFindings) {
    const model::StreamSession example = build_example_session();
    const auto opened = open_session_file(save("example.odsession", example));
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(*opened, example);
    EXPECT_EQ(opened->annex_b.size(), 1671u);

    // Stored findings are re-derived: dropped ones come back, foreign ones stay.
    model::StreamSession edited = example;
    // The example's own findings are removed and one that diagnosis does not derive is put in
    // their place, so the reopened session shows both halves of the rule.
    edited.findings.clear();
    model::DiagnosticFinding note;
    note.id = "rtsp-401-rtsp-4";
    note.severity = model::Severity::Info;
    note.boundary = model::Boundary::Auth;
    note.confidence = 100;
    edited.findings.push_back(note);
    const auto reopened = open_session_file(save("edited.odsession", edited));
    ASSERT_TRUE(reopened.has_value());
    // Three derived findings and the added note make 4. The derived ones come first in their usual
    // order, and the note follows at index 3.
    ASSERT_EQ(reopened->findings.size(), 4u);
    EXPECT_EQ(std::vector(reopened->findings.begin(), reopened->findings.begin() + 3),
              example.findings);
    EXPECT_EQ(reopened->findings[3], note);

    const auto baseline = open_session_file(save("baseline.odsession", build_sample_baseline()));
    ASSERT_TRUE(baseline.has_value());
    EXPECT_EQ(*baseline, build_sample_baseline());
}

TEST_F(SessionFileOpen, LegacyFileTakesItsFileName) {
    const std::string legacy = R"({"manifest": {"product": "ondrel", "sessionId": "cam-3"}})";
    // The id comes from the manifest, while the source keeps the file's name with its upper-case
    // extension unchanged.
    const auto opened = open_session_file(write("Lobby.ODSESSION", legacy));
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(opened->session_id, "cam-3");
    EXPECT_EQ(opened->source,
              model::ProbeSource(model::ProbeSource::SessionFile{"Lobby.ODSESSION"}));
    EXPECT_EQ(opened->transport_used, "Legacy v1 .odsession");
    EXPECT_THAT(opened->created_at, ::testing::EndsWith("+00:00"));
    // The manifest describes no traffic, so the findings must equal those of an empty session.
    EXPECT_EQ(opened->findings, diagnose_session(model::StreamSession::empty()).findings);

    // The bytes 0xff 0xfe are not valid UTF-8, so this file name cannot serve as text and a fixed
    // name is expected instead.
    const auto unnamed = open_session_file(write("\xff\xfe.odsession", legacy));
    ASSERT_TRUE(unnamed.has_value());
    EXPECT_EQ(unnamed->source,
              model::ProbeSource(model::ProbeSource::SessionFile{"session.odsession"}));
}

TEST_F(SessionFileOpen, ErrorsAreTexts) {
    const auto missing = open_session_file(dir_ / "gone.odsession");
    ASSERT_FALSE(missing.has_value());
    EXPECT_THAT(missing.error(), ::testing::StartsWith("read .odsession "));

    // The text stops inside a key. The file can be read, so the message must blame the JSON and
    // not the reading.
    const auto truncated = open_session_file(write("cut.odsession", "{\"version\": 2, \"prod"));
    ASSERT_FALSE(truncated.has_value());
    EXPECT_THAT(truncated.error(), ::testing::StartsWith("malformed .odsession JSON: "));
}

// On Linux ru_maxrss is in KiB and is a high-water mark: it never falls, so a difference shows
// only growth beyond the earlier peak.
long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(SessionFileOpen, HugeArrayOfZerosFailsWithoutBuildingATree) {
    // 8 MiB of "[0,0,...]": well-formed JSON but no archive. Read as a generic
    // tree it would cost about 32 times its size. (The benchmarks open a
    // larger one.)
    constexpr std::size_t kSize = std::size_t{8} << 20;
    // Declared outside the block so that the path survives it, while the generated text is
    // released before the file is opened.
    std::filesystem::path path;
    {
        // The odd length makes the pattern close properly. With 5 characters, commas fill the
        // text, index 0 becomes '[', indexes 1 and 3 become '0' and index 4 becomes ']', giving
        // "[0,0]".
        std::string text(kSize + 1, ',');
        text.front() = '[';
        for (std::size_t i = 1; i < text.size(); i += 2) text[i] = '0';
        text.back() = ']';
        path = write("zeros.odsession", text);
    }
    const long before = peak_rss_kib();
    const auto started = std::chrono::steady_clock::now();
    const auto opened = open_session_file(path);
    const auto took = std::chrono::steady_clock::now() - started;
    // The limit below is twice the file's size, 2 * 8388608 / 1024 = 16384 KiB. A tree at 32 times
    // the size would take about 262144 KiB.
    const long grown_kib = peak_rss_kib() - before;
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "file is not a valid Ondrel .odsession archive");
    // The file's own bytes, and little besides.
    EXPECT_LT(grown_kib, static_cast<long>(2 * kSize / 1024));
    // The time goes into the test report without being checked, so a slow machine does not fail
    // the test.
    RecordProperty(
        "open_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    RecordProperty("peak_rss_growth_kib", static_cast<int>(grown_kib));
}

TEST_F(SessionFileOpen, RunningOutOfMemoryIsAnErrorText) {
    model::StreamSession session = build_example_session();
    // 3 MiB of payload is well above the 1 MiB threshold set below, so a single buffer for all of
    // it must fail. Encoding and writing come first because they need such buffers themselves.
    session.annex_b.assign(std::size_t{3} << 20, 0x41);
    const auto bytes = model::encode_session_file(session);
    ASSERT_TRUE(bytes);
    const auto path = write("big.odsession", *bytes);

    // Only the two opens run under the threshold. The checks wait until it is back at 0, so that
    // their own allocations cannot fail.
    t_fail_from = std::size_t{1} << 20;
    const auto from_bytes =
        open_session_bytes(*bytes, "big.odsession", std::chrono::system_clock::now());
    const auto from_file = open_session_file(path);
    t_fail_from = 0;

    ASSERT_FALSE(from_bytes);
    EXPECT_EQ(from_bytes.error(),
              "read .odsession big.odsession: not enough memory to open the file");
    ASSERT_FALSE(from_file);
    EXPECT_THAT(from_file.error(), ::testing::StartsWith(fmt::format(
                                       "read .odsession {}: not enough memory", path.string())));

    // With memory back, the same file opens.
    EXPECT_TRUE(open_session_file(path));
}

}  // namespace
}  // namespace ondrel::diagnosis
