// Whether a recording holds media, judged from its file alone.
#include "recorder.hpp"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ondrel/process/child.hpp"

namespace ondrel::live {
namespace {

namespace fs = std::filesystem;

// One box: a 32-bit size, a type and `payload` bytes; `size` overrides the
// size field (0 and 1 have their own meaning).
std::string box(std::string_view type, std::size_t payload,
                std::optional<std::uint32_t> size = std::nullopt) {
    // A box counts its own 8 header bytes, so 16 bytes of payload give a size of 24. An overriding
    // `size` changes only the field and not the bytes that follow, which lets a case build a box
    // that disagrees with its content.
    const std::uint32_t n = size.value_or(static_cast<std::uint32_t>(8 + payload));
    // Highest byte first, as MP4 wants it: 4096 becomes 00 00 10 00.
    std::string out{static_cast<char>(n >> 24U), static_cast<char>(n >> 16U),
                    static_cast<char>(n >> 8U), static_cast<char>(n)};
    out += type;
    out.append(payload, 'x');
    return out;
}

// An "mdat" with a 64-bit size and `payload` bytes.
std::string large_mdat(std::size_t payload) {
    // A size of 1 says that the real size follows the type as 64 bits. The header is then 4 + 4 +
    // 8 = 16 bytes, so a payload of 20 gives n = 36.
    std::string out = box("mdat", 0, 1);
    const std::uint64_t n = 16 + payload;
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(n >> shift);
    out.append(payload, 'x');
    return out;
}

class RecordedFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ondrel-recorded-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is handed out. An existing file is truncated, which lets all cases
        // use one name.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

// Each case is judged by recording_holds_media and then settled, and the file must be removed
// exactly when it holds no media. Doubt counts as media: content that cannot be read as MP4 boxes
// is kept.
TEST_F(RecordedFile, OnlyAFileWithoutSamplesHoldsNoMedia) {
    const std::string ftyp = box("ftyp", 16);
    struct Case {
        const char* name;
        std::string bytes;
        bool media;
    };
    // A size field of 0 makes a box run to the end of the file, so "samples" written after
    // box("mdat", 0, 0) lies inside it. box("mdat", 0) has size 8 instead: closed, with nothing in
    // it.
    const Case cases[] = {
        {"empty: opened, nothing written yet", "", false},
        {"the type box alone", ftyp, false},
        // Killed after the header: the sample box open to the end, empty.
        {"header, killed before a sample", ftyp + box("free", 0) + box("mdat", 0, 0), false},
        {"finished without a sample", ftyp + box("moov", 100) + box("mdat", 0), false},
        {"finished with samples", ftyp + box("moov", 100) + box("mdat", 50), true},
        // Killed while recording: the samples are there, the index is not.
        {"killed while recording", ftyp + box("free", 0) + box("mdat", 0, 0) + "samples", true},
        {"a 64-bit sample box", ftyp + large_mdat(20), true},
        {"a sample box longer than the file", ftyp + box("mdat", 3, 4096), true},
        // Anything that is no MP4 is left alone.
        {"another container", std::string("\x1a\x45\xdf\xa3 matroska", 13), true},
        {"text", "recorded", true},
        {"a box too short to be one", ftyp + box("free", 0, 3), true},
        {"a few stray bytes", "ab", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write("clip.mp4", c.bytes);
        EXPECT_EQ(recording_holds_media(file), c.media);

        RecorderProcess recorder;
        // The name to report and the file on disk differ here, so the comparison below shows that
        // the result carries output_path. No process is started for this recorder; settling it
        // needs only these two fields.
        recorder.output_path = "clip.mp4";
        recorder.file = file;
        const EndedRecording ended = settle_recording(recorder);
        EXPECT_EQ(ended, (EndedRecording{.path = "clip.mp4", .empty = !c.media}));
        EXPECT_EQ(fs::exists(file), c.media) << "a file without media is removed";
    }
    // A missing file has no media, yet a path that is not a plain file is answered with true, the
    // answer that goes with leaving things in place.
    EXPECT_FALSE(recording_holds_media(dir_ / "never-made.mp4"));
    EXPECT_TRUE(recording_holds_media(dir_)) << "a folder is nothing to judge";
}

// The real muxer's own files: a header with no frame, and one frame.
TEST_F(RecordedFile, FfmpegsOwnMp4WithoutAndWithAFrame) {
    if (!process::find_in_path("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    for (const int frames : {0, 1}) {
        SCOPED_TRACE(frames);
        const fs::path file = dir_ / ("frames-" + std::to_string(frames) + ".mp4");
        process::SpawnRequest request;
        request.program = "ffmpeg";
        // +faststart moves the index ahead of the sample data, which is the order of the
        // "finished" cases in the table above.
        request.args = {"-hide_banner",
                        "-loglevel",
                        "error",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc=size=64x36:rate=10",
                        "-frames:v",
                        std::to_string(frames),
                        "-c:v",
                        "mpeg4",
                        "-movflags",
                        "+faststart",
                        file.string()};
        auto child = process::spawn(request);
        ASSERT_TRUE(child) << child.error().message();
        auto status = child->wait();
        ASSERT_TRUE(status && status->success());
        // ffmpeg must leave a file even for zero frames; otherwise the next check would pass
        // merely because the file is missing.
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(recording_holds_media(file), frames > 0);
    }
}

}  // namespace
}  // namespace ondrel::live
