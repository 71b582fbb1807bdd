#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

#include <fmt/format.h>

#include "ondrel/pcap/capture.hpp"
#include "parse_capture.hpp"

namespace ondrel::pcap {
namespace {

using Failure = tl::unexpected<std::string>;

struct FileBuffer {
    std::shared_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

std::string system_error_text(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Reads exactly `size` bytes, or fewer when the file shrank meanwhile.
tl::expected<std::size_t, int> read_fully(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, out + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

tl::expected<FileBuffer, std::string> read_whole_file(const std::filesystem::path& path,
                                                      std::uint64_t max_bytes) {
    const auto failed = [&](const std::string& reason) {
        return Failure(fmt::format("failed to read {}: {}", path.string(), reason));
    };
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return failed(system_error_text(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failed(system_error_text(errno));
    if (S_ISDIR(info.st_mode)) return failed(system_error_text(EISDIR));
    if (!S_ISREG(info.st_mode)) return failed("not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_bytes) {
        return failed(
            fmt::format("file of {} bytes is larger than the {} bytes a capture may hold in memory",
                        size, max_bytes));
    }
    FileBuffer buffer;
    try {
        // Uninitialised: the read overwrites every byte, and zeroing a large
        // capture first would cost a pass over memory.
        buffer.data =
            std::make_shared_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return failed(fmt::format("not enough memory to hold {} bytes", size));
    }
    const auto got = read_fully(fd.get(), buffer.data.get(), static_cast<std::size_t>(size));
    if (!got) return failed(system_error_text(got.error()));
    buffer.size = *got;
    return buffer;
}

}  // namespace

tl::expected<CaptureFile, std::string> read_capture_file(const std::filesystem::path& path,
                                                         std::uint64_t max_bytes) {
    auto buffer = read_whole_file(path, max_bytes);
    if (!buffer) return Failure(std::move(buffer.error()));
    auto file = parse_capture(std::span<const std::uint8_t>(buffer->data.get(), buffer->size),
                              path.string());
    if (file) file->storage = std::move(buffer->data);
    return file;
}

}  // namespace ondrel::pcap
