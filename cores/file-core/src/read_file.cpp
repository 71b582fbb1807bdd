/*
 * Opens regular files without blocking and loads them whole into one shared buffer under a byte
 * limit. open_regular_file settles the file's type and size first; read_file then sizes its buffer
 * from that, reads until the system reports the end, and enlarges the buffer if the file turns out
 * longer. Failures come back as FileError values, including a failed allocation, and OpenFile
 * closes the descriptor on the way out.
 */
#include "ondrel/file/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include <fmt/format.h>

#include "open_regular.hpp"

namespace ondrel::file {
namespace {

tl::unexpected<FileError> fail(FileErrorKind kind, std::string reason) {
    return tl::unexpected(FileError{kind, std::move(reason)});
}

tl::unexpected<FileError> fail_errno(FileErrorKind kind, int error) {
    return tl::unexpected(
        FileError{kind, std::error_code(error, std::generic_category()).message(), error});
}

tl::unexpected<FileError> too_large(std::uint64_t size, std::uint64_t max_bytes) {
    return fail(
        FileErrorKind::too_large,
        fmt::format("file of {} bytes is larger than the {} bytes allowed", size, max_bytes));
}

// Uninitialised: the reads overwrite every byte, and zeroing a large file
// first would cost a pass over memory.
std::unique_ptr<std::uint8_t[]> allocate(std::size_t size) {
    // An empty file still gets one byte of storage.
    return std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(size, 1));
}

}  // namespace

tl::expected<OpenFile, FileError> open_regular_file(const std::filesystem::path& path) {
    OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), 0);
    if (file.fd < 0) return fail_errno(FileErrorKind::open_failed, errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return fail_errno(FileErrorKind::read_failed, errno);
    // A read-only open of a directory succeeds, so it is caught here and given the system's own
    // EISDIR text.
    if (S_ISDIR(info.st_mode)) return fail_errno(FileErrorKind::not_regular, EISDIR);
    if (!S_ISREG(info.st_mode)) return fail(FileErrorKind::not_regular, "not a regular file");
    file.size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

FileError shrank_error(int fd, std::uint64_t size_at_open, std::uint64_t reached) {
    std::uint64_t now = reached;
    struct stat info {};
    // A file that claims 4096 bytes but gives 20 still claims 4096 here, so `now` stays at the 20
    // reached.
    if (::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) < size_at_open) {
        now = static_cast<std::uint64_t>(info.st_size);
    }
    return FileError{
        FileErrorKind::shrank,
        fmt::format("the file shrank from {} to {} bytes while it was read", size_at_open, now), 0};
}

tl::expected<FileBytes, FileError> read_file(const std::filesystem::path& path,
                                             std::uint64_t max_bytes) {
    const auto opened = open_regular_file(path);
    if (!opened) return tl::unexpected(opened.error());
    const OpenFile& fd = *opened;
    const std::uint64_t expected_size = fd.size;
    if (expected_size > max_bytes) return too_large(expected_size, max_bytes);

    try {
        std::size_t capacity = static_cast<std::size_t>(expected_size);
        auto buffer = allocate(capacity);
        std::size_t size = 0;
        for (;;) {
            if (size == capacity) {
                // At the size the file had when opened: one more read tells
                // whether it grew meanwhile.
                std::uint8_t probe = 0;
                // The probe byte goes outside the buffer, so a file that kept its size needs no
                // larger allocation.
                const ssize_t got = ::read(fd.fd, &probe, 1);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    return fail_errno(FileErrorKind::read_failed, errno);
                }
                if (got == 0) break;
                // With a limit of 100 and a claimed size of 0, the first probe passes (1 is within
                // 100) and the buffer grows to min(65536, 100) = 100 bytes. Once those are full,
                // the next probe would make 101 and the file is refused.
                if (size + 1 > max_bytes) return too_large(size + 1, max_bytes);
                const std::size_t grown = std::max<std::size_t>(capacity * 2, 1 << 16);
                const std::size_t next = static_cast<std::size_t>(
                    std::min<std::uint64_t>(grown, std::max<std::uint64_t>(max_bytes, 1)));
                auto bigger = allocate(next);
                if (size != 0) std::memcpy(bigger.get(), buffer.get(), size);
                buffer = std::move(bigger);
                capacity = next;
                // There is room for the probe: the check above ensures size + 1 is within
                // max_bytes, and `grown` exceeds size too. The byte has already left the
                // descriptor, so dropping it would leave a gap.
                buffer[size++] = probe;
                continue;
            }
            const ssize_t got = ::read(fd.fd, buffer.get() + size, capacity - size);
            if (got < 0) {
                if (errno == EINTR) continue;
                return fail_errno(FileErrorKind::read_failed, errno);
            }
            // The file ended with buffer space left. After growth that is normal; before it, the
            // file is shorter than at opening, which the check after the loop reports.
            if (got == 0) break;
            size += static_cast<std::size_t>(got);
        }
        if (size < expected_size) {
            return tl::unexpected(shrank_error(fd.fd, expected_size, size));
        }
        return FileBytes{std::shared_ptr<const std::uint8_t[]>(std::move(buffer)), size};
    } catch (const std::bad_alloc&) {
        return fail(FileErrorKind::out_of_memory,
                    fmt::format("not enough memory to hold {} bytes", expected_size));
    }
}

}  // namespace ondrel::file
