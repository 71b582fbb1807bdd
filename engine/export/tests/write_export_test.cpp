/*
 * Exercises `write_export` on real files in a temporary directory, comparing what lands on disk
 * with what the separate renderers return for the same session. The failure tests check the error
 * text and also list the directory, so a leftover temporary file or a damaged old file is noticed.
 * Further tests feed in ill-formed UTF-8 through paths and session fields, and check the
 * permissions of a replaced file.
 */
#include <ondrel/export/write_export.hpp>

#include <sys/stat.h>

#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/export/ai_prompt.hpp>
#include <ondrel/export/client_recipes.hpp>
#include <ondrel/export/html_report.hpp>
#include <ondrel/export/json_report.hpp>
#include <ondrel/export/markdown_report.hpp>
#include <ondrel/export/pdf_report.hpp>
#include <ondrel/json/json.hpp>
#include <ondrel/model/session_file.hpp>
#include <ondrel/text/utf8.hpp>

#include "export_test_support.hpp"

namespace ondrel::exports {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using testing::read_file;
using ::testing::StartsWith;

// The tests work inside the base's `dir_` and use `entries()` to see which names are in it, which
// is how stray files are detected.
class WriteExportTest : public testing::TempDirTest {};

TEST(ExportKindTest, OneByteEachWayAndJsonByDefault) {
    // The bytes 0 to 5 are the valid kinds, and each must survive the trip to a kind and back. A
    // new kind moves this bound and the first rejected byte below.
    for (std::uint8_t b = 0; b <= 5; ++b) {
        ASSERT_TRUE(export_kind_from_byte(b).has_value());
        EXPECT_EQ(to_byte(*export_kind_from_byte(b)), b);
    }
    EXPECT_EQ(export_kind_from_byte(6), std::nullopt);
    EXPECT_EQ(export_kind_from_byte(255), std::nullopt);
    // A value-initialized kind is the one with number 0, so Json has to keep that number to remain
    // the default.
    EXPECT_EQ(ExportKind{}, ExportKind::Json);
    EXPECT_EQ(to_byte(ExportKind::AnnexB), 5);
}

TEST_F(WriteExportTest, EveryBuiltKindWritesWhatItReports) {
    const model::StreamSession example = diagnosis::build_example_session();
    const model::StreamSession baseline = diagnosis::build_sample_baseline();
    const std::pair<ExportKind, const char*> kinds[] = {
        {ExportKind::Json, "diagnosis.json"},      {ExportKind::Markdown, "diagnosis.md"},
        {ExportKind::Html, "diagnosis.html"},      {ExportKind::Pdf, "diagnosis.pdf"},
        {ExportKind::Session, "sample.odsession"}, {ExportKind::AnnexB, "stream.h264"},
    };
    // The kind alone selects the format; the file name is just where the bytes go. The result must
    // repeat the path and kind it was given and state the size actually on disk.
    for (const auto& [kind, name] : kinds) {
        const auto path = dir_ / name;
        const auto written = write_export(kind, path, example, &baseline);
        ASSERT_TRUE(written.has_value()) << written.error();
        EXPECT_EQ(written->path, path);
        EXPECT_EQ(written->kind, kind);
        EXPECT_EQ(written->size, std::filesystem::file_size(path));
        EXPECT_GT(written->size, 0u);
    }
    // Rendered here without the baseline although the file was written with one, since JSON does
    // not use it.
    EXPECT_EQ(read_file(dir_ / "diagnosis.json"), *render_json_report(example, nullptr));
    EXPECT_EQ(read_file(dir_ / "diagnosis.md"), render_markdown_report(example, &baseline));
    EXPECT_EQ(read_file(dir_ / "diagnosis.html"), render_html_report(example, &baseline));
    // The PDF is rendered a second time and compared byte for byte, so its output must not vary
    // between runs, for instance through a creation time.
    const auto pdf = render_pdf_report(example, &baseline).value();
    EXPECT_EQ(read_file(dir_ / "diagnosis.pdf"), std::string(pdf.begin(), pdf.end()));
    const std::string annex_b = read_file(dir_ / "stream.h264");
    // The bitstream goes out raw, with no header or conversion: the file is the session's
    // `annex_b` bytes and nothing else.
    EXPECT_EQ(annex_b.size(), 1671u);
    EXPECT_EQ(std::vector<std::uint8_t>(annex_b.begin(), annex_b.end()), example.annex_b);
    // The session file is the one export that can be read back, and decoding it must restore a
    // session equal to the original in every compared field.
    const auto reopened = model::decode_session_file(
        read_file(dir_ / "sample.odsession"), "sample.odsession", std::chrono::system_clock::now());
    ASSERT_TRUE(reopened.has_value()) << reopened.error();
    EXPECT_EQ(*reopened, example);
    // Six exports leave six files, so no temporary file outlives a successful write.
    EXPECT_THAT(entries(), ElementsAre("diagnosis.html", "diagnosis.json", "diagnosis.md",
                                       "diagnosis.pdf", "sample.odsession", "stream.h264"));
}

TEST_F(WriteExportTest, JsonIgnoresTheBaseline) {
    const model::StreamSession example = diagnosis::build_example_session();
    const model::StreamSession baseline = diagnosis::build_sample_baseline();
    ASSERT_TRUE(write_export(ExportKind::Json, dir_ / "a.json", example, &baseline));
    ASSERT_TRUE(write_export(ExportKind::Json, dir_ / "b.json", example, nullptr));
    EXPECT_EQ(read_file(dir_ / "a.json"), read_file(dir_ / "b.json"));
}

TEST_F(WriteExportTest, RenderingFailuresTouchNoFile) {
    model::StreamSession no_video = diagnosis::build_example_session();
    // One session is prepared to fail in two ways: without bitstream bytes the AnnexB export has
    // nothing to write, and the emoji in the source has no glyph in the report font, which stops
    // the PDF.
    no_video.annex_b.clear();
    no_video.source = model::ProbeSource::Sample{"clip \U0001F600"};
    struct Case {
        ExportKind kind;
        const char* error;
    };
    const Case cases[] = {
        {ExportKind::AnnexB,
         "No H.264/H.265 video bitstream payloads were captured in this session."},
        {ExportKind::Pdf, "generate PDF report: report font does not contain U+1F600"},
    };
    for (const Case& c : cases) {
        // First a path that does not exist yet. Its absence is confirmed by the directory listing
        // at the end of this turn.
        const auto missing = write_export(c.kind, dir_ / "new.out", no_video, nullptr);
        ASSERT_FALSE(missing.has_value());
        EXPECT_EQ(missing.error(), c.error);

        // Then a path with content, which must survive the failure unchanged. The second turn
        // writes this file anew, so both cases start from the same state.
        testing::write_text(dir_ / "old.out", "old content");
        const auto existing = write_export(c.kind, dir_ / "old.out", no_video, nullptr);
        ASSERT_FALSE(existing.has_value());
        EXPECT_EQ(existing.error(), c.error);
        EXPECT_EQ(read_file(dir_ / "old.out"), "old content");
        EXPECT_THAT(entries(), ElementsAre("old.out"));
    }
}

TEST_F(WriteExportTest, WriteFailuresNameThePath) {
    const model::StreamSession example = diagnosis::build_example_session();
    // The parent directory does not exist, and the export reports that instead of creating it.
    const auto target = dir_ / "missing" / "report.md";
    const auto result = write_export(ExportKind::Markdown, target, example, nullptr);
    ASSERT_FALSE(result.has_value());
    // The message names the requested target first and then the temporary file that could not be
    // created. That file belongs in the target's own directory, and the prefix stops where its
    // random part begins.
    const std::string prefix = "failed to write " + target.string() +
                               ": No such file or directory (os error 2) at path \"" +
                               (dir_ / "missing").string() + "/.output-";
    EXPECT_THAT(result.error(), StartsWith(prefix));
    // `MatchesRegex` has to match the whole rest: six random letters or digits, the suffix and the
    // closing quote, with nothing after it.
    EXPECT_THAT(result.error().substr(prefix.size()), MatchesRegex("[A-Za-z0-9]{6}\\.part\""));

    // An existing directory as the target is refused with its own message, which mentions no
    // temporary file.
    const auto onto_dir = write_export(ExportKind::Json, dir_, example, nullptr);
    ASSERT_FALSE(onto_dir.has_value());
    EXPECT_EQ(onto_dir.error(), "failed to write " + dir_.string() + ": is a directory");
    EXPECT_THAT(entries(), IsEmpty());
}

TEST_F(WriteExportTest, PathsThatAreNotUtf8AreShownWithReplacements) {
    const model::StreamSession example = diagnosis::build_example_session();
    // The byte E9 is an accented letter in Latin-1 but an incomplete sequence in UTF-8. The path
    // itself keeps that byte; only the message shows U+FFFD in its place.
    const std::filesystem::path target = dir_ / "caf\xe9" / "r.md";
    const auto result = write_export(ExportKind::Markdown, target, example, nullptr);
    ASSERT_FALSE(result.has_value());
    EXPECT_THAT(result.error(),
                StartsWith("failed to write " + dir_.string() + "/caf\uFFFD/r.md: "));
    EXPECT_TRUE(text::is_valid_utf8(result.error()));
}

// Texts from cameras and capture files need not be UTF-8; every export of
// such a session stays valid UTF-8, and the session file still opens.
TEST_F(WriteExportTest, IllFormedUtf8InTheSessionNeverReachesAnExport) {
    model::StreamSession s = diagnosis::build_example_session();
    // Three kinds of damage: FF never occurs in UTF-8, C3 lacks its continuation byte, and ED A0
    // 80 encodes a surrogate. They become one, one and three replacement characters, while the `(`
    // after C3 is kept.
    const std::string bad = "bad\xff\xc3(\xed\xa0\x80 text";
    s.source = model::ProbeSource::LiveRtsp{"rtsp://cam/\xfe" + bad, model::Transport::Tcp,
                                            "ua\xff", std::string("1.2.3.4:554")};
    s.transport_used = "RTP/AVP/TCP " + bad;
    s.handshake[1].summary = "200 " + bad;
    s.messages[1].method_or_status = "200 " + bad;
    s.messages[1].raw_redacted = "RTSP/1.0 200 " + bad + "\r\n\r\n";
    s.sdp_tracks[0].fmtp = bad;
    s.sdp_tracks[0].codec = bad;
    s.findings[0].title = "Title " + bad;
    s.findings[0].detail = "Detail " + bad;
    s.video_spec.codec = "H264" + bad;
    s.metadata["camera.vendor"] = bad;
    s.dual_transport->winner = bad;
    const model::StreamSession baseline = diagnosis::build_sample_baseline();

    EXPECT_TRUE(text::is_valid_utf8(build_ai_prompt(s)));
    for (const auto& recipe : build_client_recipes(s)) {
        EXPECT_TRUE(text::is_valid_utf8(recipe.command));
    }
    for (const ExportKind kind : {ExportKind::Json, ExportKind::Markdown, ExportKind::Session}) {
        // The files are named by kind number, which is why the checks after the loop open `out-0`
        // for JSON and `out-4` for the session.
        const auto path = dir_ / ("out-" + std::to_string(to_byte(kind)));
        const auto written = write_export(kind, path, s, &baseline);
        ASSERT_TRUE(written.has_value()) << written.error();
        const std::string bytes = read_file(path);
        EXPECT_TRUE(text::is_valid_utf8(bytes)) << to_byte(kind);
        // Validity alone would also hold if the bad text were dropped, so this requires the
        // readable parts to remain around the replacements.
        EXPECT_THAT(bytes, HasSubstr("bad\uFFFD\uFFFD(\uFFFD\uFFFD\uFFFD text"));
    }
    EXPECT_TRUE(json::parse_value(read_file(dir_ / "out-0")).has_value());
    const auto reopened = model::decode_session_file(read_file(dir_ / "out-4"), "x.odsession",
                                                     std::chrono::system_clock::now());
    ASSERT_TRUE(reopened.has_value()) << reopened.error();
    // The replacement characters are part of the stored session, so the reopened text differs from
    // the one in memory.
    EXPECT_EQ(reopened->transport_used, "RTP/AVP/TCP bad\uFFFD\uFFFD(\uFFFD\uFFFD\uFFFD text");
}

TEST_F(WriteExportTest, FinishedFileIsPrivateAndReplacesTheOldOne) {
    const model::StreamSession example = diagnosis::build_example_session();
    const auto path = dir_ / "report.md";
    // Any tail left over from these 100000 bytes would break the content comparison below.
    testing::write_text(path, std::string(100000, 'x'));
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(write_export(ExportKind::Markdown, path, example, nullptr));
    EXPECT_EQ(read_file(path), render_markdown_report(example, nullptr));
    // The keyword `struct` is needed because the function `stat` hides the type of the same name.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. With a umask of 022 the expected mode is 0600, so the
    // 0644 of the replaced file is not carried over.
    EXPECT_EQ(st.st_mode & 0777, 0600u & ~testing::current_umask());
    EXPECT_THAT(entries(), ElementsAre("report.md"));
}

}  // namespace
}  // namespace ondrel::exports
