/*
 * Reads a whole regular file into a string and refuses everything else, as well as content above
 * the caller's limit. The path is opened first and the type and size are then checked through the
 * descriptor, so the file that was judged is the file that is read. The size is tested from the
 * metadata and again on the bytes that really arrive.
 */
#include "ondrel/platform/file_input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace ondrel::platform {

tl::expected<std::string, IoError> read_file_bytes(const std::filesystem::path& path,
                                                   std::uint64_t max_bytes) {
    // Non-blocking so that opening a named pipe cannot stall; only regular
    // files are read.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return tl::make_unexpected(os_io_error(errno));
    // Closes the descriptor on every return below, early or late.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) return tl::make_unexpected(os_io_error(errno));
    if (S_ISDIR(info.st_mode)) return tl::make_unexpected(os_io_error(EISDIR));
    if (!S_ISREG(info.st_mode))
        return tl::make_unexpected(kind_io_error(IoErrorKind::not_a_regular_file));
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        return tl::make_unexpected(kind_io_error(IoErrorKind::file_too_large));
    }

    std::string bytes;
    // The reported size only spares reallocations. The loop reads on to end of file, so a file
    // that shrinks in the meantime simply gives a shorter string.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return tl::make_unexpected(os_io_error(errno));
        }
        if (got == 0) return bytes;
        // The file may grow while it is read; the limit still holds.
        if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) {
            return tl::make_unexpected(kind_io_error(IoErrorKind::file_too_large));
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace ondrel::platform
