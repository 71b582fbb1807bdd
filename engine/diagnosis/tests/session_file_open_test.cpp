#include <ondrel/diagnosis/session_file_open.hpp>

#include <unistd.h>

#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/model/session_file.hpp>

namespace ondrel::diagnosis {
namespace {

class SessionFileOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               fmt::format("ondrel-open-{}-{}", ::getpid(),
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, std::string_view bytes) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path save(const std::string& name, const model::StreamSession& s) {
        const auto bytes = model::encode_session_file(s);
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
    edited.findings.clear();
    model::DiagnosticFinding note;
    note.id = "rtsp-401-rtsp-4";
    note.severity = model::Severity::Info;
    note.boundary = model::Boundary::Auth;
    note.confidence = 100;
    edited.findings.push_back(note);
    const auto reopened = open_session_file(save("edited.odsession", edited));
    ASSERT_TRUE(reopened.has_value());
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
    const auto opened = open_session_file(write("Lobby.ODSESSION", legacy));
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(opened->session_id, "cam-3");
    EXPECT_EQ(opened->source,
              model::ProbeSource(model::ProbeSource::SessionFile{"Lobby.ODSESSION"}));
    EXPECT_EQ(opened->transport_used, "Legacy v1 .odsession");
    EXPECT_THAT(opened->created_at, ::testing::EndsWith("+00:00"));
    EXPECT_EQ(opened->findings, diagnose_session(model::StreamSession::empty()).findings);

    const auto unnamed = open_session_file(write("\xff\xfe.odsession", legacy));
    ASSERT_TRUE(unnamed.has_value());
    EXPECT_EQ(unnamed->source,
              model::ProbeSource(model::ProbeSource::SessionFile{"session.odsession"}));
}

TEST_F(SessionFileOpen, ErrorsAreTexts) {
    const auto missing = open_session_file(dir_ / "gone.odsession");
    ASSERT_FALSE(missing.has_value());
    EXPECT_THAT(missing.error(), ::testing::StartsWith("read .odsession "));

    const auto truncated = open_session_file(write("cut.odsession", "{\"version\": 2, \"prod"));
    ASSERT_FALSE(truncated.has_value());
    EXPECT_THAT(truncated.error(), ::testing::StartsWith("malformed .odsession JSON: "));
}

}  // namespace
}  // namespace ondrel::diagnosis
