#include "mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace ondrel::backend {

tl::expected<MappedFile, std::string> MappedFile::open(std::string_view path) {
    const std::string name(path);
    const auto failed = [&](const std::string& reason) {
        return tl::make_unexpected(fmt::format("failed to read {}: {}", path, reason));
    };
    const auto system_error = [](int code) { return std::generic_category().message(code); };

    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(system_error(errno));
    struct stat info {};
    const bool stat_ok = ::fstat(fd, &info) == 0;
    const int stat_errno = errno;
    if (!stat_ok || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (!stat_ok) return failed(system_error(stat_errno));
        return failed(S_ISDIR(info.st_mode) ? system_error(EISDIR)
                                            : std::string("not a regular file"));
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int map_errno = errno;
    ::close(fd);
    if (data == MAP_FAILED) return failed(system_error(map_errno));
    ::madvise(data, size, MADV_SEQUENTIAL);
    return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        this->~MappedFile();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace ondrel::backend
