#include <fmt/format.h>

#include <ondrel/file/read_file.hpp>

#include "ondrel/pcap/capture.hpp"
#include "parse_capture.hpp"

namespace ondrel::pcap {

tl::expected<CaptureFile, std::string> read_capture_file(const std::filesystem::path& path,
                                                         std::uint64_t max_bytes) {
    auto file = file::read_file(path, max_bytes);
    if (!file) {
        return tl::unexpected(
            fmt::format("failed to read {}: {}", path.string(), file.error().reason));
    }
    auto capture = parse_capture(file->bytes(), path.string());
    if (capture) capture->storage = std::move(file->data);
    return capture;
}

}  // namespace ondrel::pcap
