#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/pcap/capture.hpp"

namespace ondrel::pcap {

// A capture file read as a stream of packets through a few reused blocks, so
// that memory stays the same whatever the file's size. Past its first 64 MB a
// file is read ahead by a thread the stream owns; dropping the stream stops it.
class CaptureStream {
  public:
    // Opens the file and reads its format. The stream reads the size the
    // file had when it was opened, or its first `length` bytes (the size an
    // earlier stream of it read), and no further: a capture still being
    // written reads as it was then, without the record its writer was in the
    // middle of. Errors on the file itself read "failed to read {path}:
    // {reason}"; a file too short to have a format gives the reader's text.
    [[nodiscard]] static tl::expected<CaptureStream, std::string> open(
        const std::filesystem::path& path, std::optional<std::uint64_t> length = std::nullopt);

    // The same over a capture held in memory, which the stream shares rather
    // than copies. Errors: the reader's texts.
    [[nodiscard]] static tl::expected<CaptureStream, std::string> open_bytes(
        std::shared_ptr<const std::vector<std::uint8_t>> bytes);

    CaptureStream(CaptureStream&&) noexcept;
    CaptureStream& operator=(CaptureStream&&) noexcept;
    ~CaptureStream();

    [[nodiscard]] CaptureFormat format() const;
    // Packet records or packet blocks read so far, kept or not.
    [[nodiscard]] std::uint64_t frame_count() const;
    // The bytes the stream reads: the size the file had when it was opened,
    // or the length it was opened for.
    [[nodiscard]] std::uint64_t file_size() const;

    // The next packet, TCP segments without payload included (SYN, FIN, RST,
    // acknowledgements); absent at the end of the file. Its payload views the
    // stream's bytes and is valid until the next call. Errors: the reader's
    // texts, and "failed to read {path}: {reason}" when the file cannot be read.
    [[nodiscard]] tl::expected<std::optional<CapturedPacket>, std::string> next();

  private:
    struct State;
    explicit CaptureStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace ondrel::pcap
