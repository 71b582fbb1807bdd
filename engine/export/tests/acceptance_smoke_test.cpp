/*
 * Runs the acceptance smoke export into a temporary directory and checks the returned manifest,
 * the file names left on disk and the error text when the run is refused or breaks off. The
 * expected manifest takes its two counts from a fresh diagnosis of the example session, so the
 * rest of its text is literal. After a failure the tests compare the directory listing, which
 * shows how far the run got before it stopped.
 */
#include <ondrel/export/acceptance_smoke.hpp>

#include <sys/stat.h>

#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/model/session_file.hpp>

#include "export_test_support.hpp"

namespace ondrel::exports {
namespace {

using ::testing::ElementsAre;
using testing::read_file;

class AcceptanceSmokeTest : public testing::TempDirTest {};

// Doubled braces are fmt escapes for literal ones. The two remaining placeholders are filled in
// order, first the number of findings and then the number of access units, and the text ends at
// the closing brace without a newline.
std::string expected_manifest() {
    const auto example = diagnosis::build_example_session();
    return fmt::format(
        "{{\n  \"schema\": \"ondrel.acceptance-smoke.v1\",\n  \"product\": \"ondrel\",\n"
        "  \"version\": \"1.0.8\",\n  \"verdict_boundary\": \"TRANSPORT\",\n"
        "  \"findings\": {},\n  \"access_units\": {},\n  \"artifacts\": [\n"
        "    \"diagnosis.json\",\n    \"diagnosis.md\",\n    \"diagnosis.html\",\n"
        "    \"diagnosis.pdf\",\n    \"sample.odsession\"\n  ]\n}}",
        diagnosis::diagnose_session(example).findings.size(), example.access_units.size());
}

TEST_F(AcceptanceSmokeTest, AFreshDirectoryEndsWithSixFilesTwiceOver) {
    // The second pass starts with the six files of the first already in place, so existing output
    // has to be replaced without leaving extra names behind.
    for (int run = 0; run < 2; ++run) {
        const auto manifest = run_acceptance_smoke(dir_);
        ASSERT_TRUE(manifest.has_value()) << manifest.error();
        EXPECT_EQ(*manifest, expected_manifest());
        EXPECT_EQ(read_file(dir_ / "report.json"), *manifest);
        EXPECT_THAT(entries(), ElementsAre("diagnosis.html", "diagnosis.json", "diagnosis.md",
                                           "diagnosis.pdf", "report.json", "sample.odsession"));
    }
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a starts-with test.
    EXPECT_EQ(read_file(dir_ / "diagnosis.pdf").rfind("%PDF-1.5\n", 0), 0u);
    // Decoding the written session and comparing it with a newly built example shows that the file
    // round-trips without loss.
    const auto reopened = model::decode_session_file(
        read_file(dir_ / "sample.odsession"), "sample.odsession", std::chrono::system_clock::now());
    ASSERT_TRUE(reopened.has_value()) << reopened.error();
    EXPECT_EQ(*reopened, diagnosis::build_example_session());
}

TEST_F(AcceptanceSmokeTest, OnlyAnExistingDirectoryIsUsed) {
    testing::write_text(dir_ / "file", "x");
    ASSERT_EQ(::symlink((dir_ / "sub").c_str(), (dir_ / "link").c_str()), 0);
    // The second field is the path as the message prints it. It differs from the real path in the
    // last row, where the lone byte E9 is not valid UTF-8 and reads as U+FFFD.
    const struct {
        std::filesystem::path path;
        std::string shown;
    } cases[] = {
        {dir_ / "missing", (dir_ / "missing").string()},
        {dir_ / "file", (dir_ / "file").string()},
        {dir_ / "link", (dir_ / "link").string()},  // dangling until "sub" exists
        {dir_ / "caf\xe9", (dir_ / "caf\uFFFD").string()},
    };
    for (const auto& c : cases) {
        const auto result = run_acceptance_smoke(c.path);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "output directory does not exist: " + c.shown);
    }
    // A refused run creates nothing, neither the missing directory nor the target of the dangling
    // link.
    EXPECT_THAT(entries(), ElementsAre("file", "link"));

    // Through a link to a directory it runs.
    std::filesystem::create_directory(dir_ / "sub");
    ASSERT_TRUE(run_acceptance_smoke(dir_ / "link").has_value());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "sub" / "report.json"));
}

TEST_F(AcceptanceSmokeTest, AFailingArtifactStopsTheRunAndKeepsWhatCameBefore) {
    // A directory that occupies the name of the PDF makes that write fail. The listing includes
    // this directory, while sample.odsession and report.json are absent because they come later in
    // the run.
    std::filesystem::create_directory(dir_ / "diagnosis.pdf");
    auto result = run_acceptance_smoke(dir_);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              "failed to write " + (dir_ / "diagnosis.pdf").string() + ": is a directory");
    EXPECT_THAT(entries(),
                ElementsAre("diagnosis.html", "diagnosis.json", "diagnosis.md", "diagnosis.pdf"));

    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    testing::write_text(dir_ / "diagnosis.md", "kept");
    ::chmod((dir_ / "diagnosis.md").c_str(), 0444);
    result = run_acceptance_smoke(dir_);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              "failed to write " + (dir_ / "diagnosis.md").string() + ": permission denied");
    EXPECT_EQ(read_file(dir_ / "diagnosis.md"), "kept");
    // The HTML file is absent here although it exists when the PDF fails, so the order is JSON,
    // Markdown, HTML and then PDF.
    EXPECT_THAT(entries(), ElementsAre("diagnosis.json", "diagnosis.md"));
}

}  // namespace
}  // namespace ondrel::exports
