/*
 * Ends an ffmpeg recording and decides what becomes of its file. A drain thread empties the
 * child's stderr while it runs; stopping asks the child to quit, kills it if it does not, and
 * collects the first error line. Settling then walks the boxes of the file and removes it if it
 * holds no media. It has to come after the process is reaped.
 */
#include "recorder.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <span>
#include <string_view>
#include <system_error>

#include "ondrel/bytes/byte_reader.hpp"
#include "ondrel/live/decoder_errors.hpp"

namespace ondrel::live {

// Owned by the drain and its thread together, so a detached thread keeps its pipe and collector.
// The collector has no lock: finish() reads it after the join, or when no thread was started.
struct ErrorDrain::Shared {
    process::FileDescriptor err;
    FirstLineCollector errors;
};

ErrorDrain::ErrorDrain(process::FileDescriptor err) : shared_(std::make_shared<Shared>()) {
    shared_->err = std::move(err);
    try {
        thread_ = std::thread([shared = shared_] {
            std::byte scratch[4096];
            for (;;) {
                auto n = process::read_some(shared->err.get(), scratch);
                if (!n || *n == 0) break;
                shared->errors.feed(std::span(scratch, *n));
            }
            shared->err.reset();
        });
    } catch (const std::system_error&) {
        // Without a reader the pipe is closed: a child that writes errors then
        // ends on a broken pipe instead of blocking.
        shared_->err.reset();
    }
}

ErrorDrain::~ErrorDrain() {
    // Reached with a running thread if finish() was not called; it is left to read to the end by
    // itself.
    if (thread_.joinable()) thread_.detach();
}

std::optional<std::string> ErrorDrain::finish() {
    if (thread_.joinable()) thread_.join();
    return shared_->errors.finish();
}

std::optional<std::string> stop_recorder_process(RecorderProcess& recorder) {
    auto& child = recorder.child;
    if (child.stdin_pipe()) {
        constexpr char quit[] = {'q', '\n'};
        (void)process::write_all(child.stdin_pipe().get(), std::as_bytes(std::span(quit)));
        child.stdin_pipe().reset();
    }
    bool exited = false;
    for (int i = 0; i < 20 && !exited; ++i) {
        auto status = child.try_wait();
        // A failed query counts as still running, so such a child is killed after the last round.
        exited = status && status->has_value();
        if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!exited) {
        (void)child.kill();
        (void)child.wait();
    }
    return recorder.errors ? recorder.errors->finish() : std::nullopt;
}

// In doubt the answer is true, because settle_recording() deletes the file on false.
bool recording_holds_media(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // Tested before `error`, which can be set for a missing file too and would turn the answer
    // into true.
    if (status.type() == std::filesystem::file_type::not_found) return false;
    if (error || !std::filesystem::is_regular_file(status)) return true;
    const std::uint64_t size = std::filesystem::file_size(file, error);
    if (error) return true;
    if (size == 0) return false;
    std::ifstream in(file, std::ios::binary);
    // The top-level boxes: a header of a 32-bit size (1: a 64-bit one
    // follows; 0: to the end of the file) and a type. Samples live in "mdat".
    constexpr int kMostBoxes = 64;
    std::uint64_t at = 0;
    for (int box = 0; box < kMostBoxes && at < size; ++box) {
        std::array<std::uint8_t, 16> header{};
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(header.data()), header.size());
        const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
        // A read cut short by the end of the file sets the fail bit, and the next seekg would then
        // do nothing.
        in.clear();
        const bytes::ByteReader reader(std::span(header.data(), got));
        const auto size32 = reader.u32(0);
        const auto type = reader.slice(4, 4);
        if (!size32 || !type) return true;
        const std::string_view name(reinterpret_cast<const char*>(type->data()), type->size());
        if (box == 0 && name != "ftyp") return true;  // not an MP4
        std::uint64_t length = *size32;
        std::uint64_t header_length = 8;
        if (*size32 == 1) {
            const auto size64 = reader.u64(8);
            if (!size64) return true;
            length = *size64;
            header_length = 16;
        } else if (*size32 == 0) {
            length = size - at;
        }
        if (length < header_length) return true;  // not a box: leave it be
        // Counts just the bytes really there, for a box cut off by the end of the file. After a
        // 32-byte "ftyp", an "mdat" of size 8 at offset 32 is a bare header, so the walk goes on
        // at 40.
        if (name == "mdat" && std::min(length, size - at) > header_length) return true;
        at += length;
    }
    return at < size;  // more boxes than any recording header has
}

EndedRecording settle_recording(const RecorderProcess& recorder) {
    EndedRecording ended{recorder.output_path};
    if (recording_holds_media(recorder.file)) return ended;
    ended.empty = true;
    std::error_code error;
    (void)std::filesystem::remove(recorder.file, error);
    // Removing a file that does not exist is no error, so this is true just when a file could not
    // be removed.
    ended.left_behind = static_cast<bool>(error);
    return ended;
}

}  // namespace ondrel::live
