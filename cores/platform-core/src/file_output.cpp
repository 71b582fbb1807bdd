/*
 * Replaces a file as a whole: the bytes go to a temporary file in the target's own directory, are
 * synced, and a rename puts them in place, so a reader finds either the old content or the new.
 * write_file_atomic runs the steps in a fixed order, and PendingOutput owns the temporary file
 * from its creation to the rename and removes it when a step between them fails. What a killed
 * process leaves behind is collected by remove_stale_temporaries, which knows such files by the
 * prefix, length and suffix they were created with.
 */
#include "ondrel/platform/file_output.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>

#include <fmt/format.h>

#include "file_output_steps.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::platform {
namespace detail {
namespace {

constexpr int kTempNameAttempts = 65'536;
constexpr std::string_view kAlphanumerics =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Path names are arbitrary bytes on Linux, so they are decoded lossily before they go into an
// error text.
std::string display_path(const std::filesystem::path& path) {
    return text::decode_utf8_lossy(std::string_view(path.native()));
}

// Joins "/" and "x" to "/x" without doubling the slash. An empty directory would turn into the
// root here; parent_or_dot keeps that from happening by returning "." or "/" instead.
std::filesystem::path join_name(const std::filesystem::path& dir, std::string_view name) {
    std::string joined = dir.native();
    if (joined.empty() || joined.back() != '/') joined.push_back('/');
    joined.append(name);
    return joined;
}

}  // namespace

std::filesystem::path parent_or_dot(const std::filesystem::path& path) {
    std::string_view text = path.native();
    const auto drop_trailing = [&text] {
        // Trailing separators and "." components name the same directory.
        for (;;) {
            while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
            // The size limit leaves "/." alone, so that its parent comes out as "/" below.
            if (text.size() > 2 && text.ends_with("/.")) {
                text.remove_suffix(2);
                continue;
            }
            return;
        }
    };
    // Run once on the path and once more on the cut-off parent: "/a/b/." first becomes "/a/b" and
    // gives "/a", while "a//b" is cut to "a/" and then cleaned to "a".
    drop_trailing();
    if (text.find_first_not_of('/') == std::string_view::npos) return ".";  // root or empty
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos) return ".";
    text = text.substr(0, slash);
    // The only slash was the leading one, as in "/report.json", so the parent is the root.
    if (text.empty()) return "/";
    drop_trailing();
    return std::string(text);
}

tl::expected<std::filesystem::path, IoError> make_absolute(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.empty()) return tl::make_unexpected(kind_io_error(IoErrorKind::invalid_input));

    std::string result;
    if (text.front() == '/') {
        // POSIX leaves two leading slashes to the implementation; three or more mean one.
        result = text.starts_with("//") && !text.starts_with("///") ? "//" : "/";
    } else {
        std::error_code error;
        const auto cwd = std::filesystem::current_path(error);
        if (error) return tl::make_unexpected(os_io_error(error.value()));
        result = cwd.native();
    }
    // Takes the pieces between slashes one by one: "./x//y" yields ".", "x", "" and "y", of which
    // only x and y are appended. A ".." is appended like a name, because removing it together with
    // the piece before it would lead elsewhere if that piece is a link.
    std::size_t at = 0;
    while (at <= text.size()) {
        auto end = text.find('/', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view part(text.data() + at, end - at);
        if (!part.empty() && part != ".") {
            // The result already ends in a slash while it is still the bare root, so none is added
            // then.
            if (result.back() != '/') result.push_back('/');
            result.append(part);
        }
        at = end + 1;
    }
    // A trailing separator still means "must be a directory" to the kernel.
    if (text.back() == '/' && result.back() != '/') result.push_back('/');
    return std::filesystem::path(std::move(result));
}

tl::expected<void, IoError> check_output_target(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link is judged by the file it points to, although the later rename
    // replaces the link itself.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return tl::make_unexpected(kind_io_error(IoErrorKind::is_a_directory));
        // Refused only when owner, group and others all lack the write bit. rename does not look
        // at the target's mode, so without this test a read-only file would be replaced without a
        // word.
        if ((info.st_mode & 0222) == 0) {
            return tl::make_unexpected(kind_io_error(IoErrorKind::permission_denied));
        }
    } else if (errno != ENOENT) {
        // ENOENT is the normal case of a new file and falls through to the look at the parent.
        return tl::make_unexpected(os_io_error(errno));
    }
    // Only a readable, non-writable directory refuses here; anything odd about
    // the parent is left to the create call, which names the real cause.
    const auto parent = parent_or_dot(path);
    struct stat parent_info {};
    if (::stat(parent.c_str(), &parent_info) == 0 && S_ISDIR(parent_info.st_mode) &&
        (parent_info.st_mode & 0222) == 0) {
        return tl::make_unexpected(kind_io_error(IoErrorKind::permission_denied));
    }
    return {};
}

tl::expected<std::string, IoError> random_name_part() {
    std::string name;
    std::array<unsigned char, 32> pool{};
    while (name.size() < kTempNameChars) {
        const ssize_t got = ::getrandom(pool.data(), pool.size(), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return tl::make_unexpected(os_io_error(errno));
        }
        // Byte 63 gives 63 % 62 = 1 and so 'B', while byte 250 is skipped. Another draw follows
        // only when the rejections leave fewer than six characters.
        for (ssize_t i = 0; i < got && name.size() < kTempNameChars; ++i) {
            // 248 = 4 × 62: rejecting the rest keeps every character equally likely.
            if (pool[static_cast<std::size_t>(i)] < 248) {
                name.push_back(kAlphanumerics[pool[static_cast<std::size_t>(i)] % 62]);
            }
        }
    }
    return name;
}

bool is_temp_name(std::string_view name) {
    constexpr std::string_view prefix = kTempPrefix;
    constexpr std::string_view suffix = kTempSuffix;
    // The length must be 8 + 6 + 5 = 19. Testing it first also keeps prefix and suffix from
    // overlapping and makes the middle exactly the six characters looked at last.
    if (name.size() != prefix.size() + kTempNameChars + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    return name.substr(prefix.size(), kTempNameChars).find_first_not_of(kAlphanumerics) ==
           std::string_view::npos;
}

tl::expected<TempFile, IoError> create_temp_in(const std::filesystem::path& dir,
                                               const NameSource& next_name) {
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        auto part = next_name();
        if (!part) return tl::make_unexpected(std::move(part.error()));
        auto temp_path =
            join_name(dir, std::string(kTempPrefix) + *part + std::string(kTempSuffix));
        int fd = -1;
        do {
            // O_EXCL fails with EEXIST instead of opening an existing file or following a link of
            // that name, so a descriptor obtained here belongs to a file this call has made.
            fd = ::open(temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        // The caller takes over both the descriptor and the duty to remove the file.
        if (fd >= 0) return TempFile{std::move(temp_path), fd};
        if (errno == EEXIST) continue;
        // errno is turned into an error before the formatting below can overwrite it. The path is
        // added because the failure concerns a name the caller has never seen.
        auto error = os_io_error(errno);
        error.text += fmt::format(" at path \"{}\"", display_path(temp_path));
        return tl::make_unexpected(std::move(error));
    }
    // Reached only when every attempt met a name already in use.
    return tl::make_unexpected(kind_io_error(IoErrorKind::already_exists));
}

}  // namespace detail

namespace {

// The temporary file between its creation and the rename; dropping it on any
// failure closes the descriptor and removes the file.
class PendingOutput {
  public:
    PendingOutput(std::filesystem::path target, detail::TempFile temp)
        : target_(std::move(target)), temp_(std::move(temp)) {}
    // A copy would close the same descriptor and unlink the same path a second time.
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput() {
        close_file();
        // After the rename the temporary name is free again and another write may have taken it,
        // so it must not be unlinked then.
        if (!persisted_) ::unlink(temp_.path.c_str());
    }

    tl::expected<void, IoError> write_all(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            // POSIX leaves the result of larger requests to the implementation, and the count
            // could not be returned as a ssize_t.
            const std::size_t chunk = std::min<std::size_t>(bytes.size(), SSIZE_MAX);
            const ssize_t written = ::write(temp_.fd, bytes.data(), chunk);
            if (written < 0) {
                if (errno == EINTR) continue;
                return tl::make_unexpected(os_io_error(errno));
            }
            // Without this a write that accepts nothing would keep the loop running forever.
            if (written == 0) return tl::make_unexpected(kind_io_error(IoErrorKind::write_zero));
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
        return {};
    }

    // Has to come before persist: if the rename reached the disk ahead of the data, a crash could
    // leave an empty or partial file under the target's name.
    tl::expected<void, IoError> sync() {
        while (::fsync(temp_.fd) != 0) {
            if (errno != EINTR) return tl::make_unexpected(os_io_error(errno));
        }
        // The data is on stable storage; a late close error cannot lose it.
        close_file();
        return {};
    }

    tl::expected<void, IoError> persist() {
        // The target may have become a directory or read-only since the first look.
        if (auto checked = detail::check_output_target(target_); !checked) return checked;
        // Both names lie in the same directory, and rename needs them on one file system. It swaps
        // the entry in a single step, so the target is never absent.
        if (::rename(temp_.path.c_str(), target_.c_str()) != 0) {
            return tl::make_unexpected(os_io_error(errno));
        }
        persisted_ = true;
        // Makes the rename itself durable; the write has succeeded either way.
        const auto dir = detail::parent_or_dot(target_);
        const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_CLOEXEC);
        if (dir_fd >= 0) {
            (void)::fsync(dir_fd);
            ::close(dir_fd);
        }
        return {};
    }

  private:
    void close_file() {
        // The member is set to -1 as it is closed, so the destructor's call after sync does
        // nothing. Closing the old number again could hit a descriptor opened by another thread
        // since.
        if (temp_.fd >= 0) ::close(std::exchange(temp_.fd, -1));
    }

    std::filesystem::path target_;
    detail::TempFile temp_;
    bool persisted_ = false;
};

}  // namespace

tl::expected<void, IoError> write_file_atomic(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes) {
    // Runs before anything is created, so a refused target leaves no trace in its directory.
    if (auto checked = detail::check_output_target(path); !checked) return checked;
    // Made absolute once, so that the later steps mean the same directory even if the working
    // directory changes meanwhile.
    auto target = detail::make_absolute(path);
    if (!target) return tl::make_unexpected(std::move(target.error()));
    auto temp = detail::create_temp_in(detail::parent_or_dot(*target), detail::random_name_part);
    if (!temp) return tl::make_unexpected(std::move(temp.error()));

    // From here on every return cleans up through the destructor. The target is moved only now
    // because create_temp_in needed it for the parent.
    PendingOutput pending(std::move(*target), std::move(*temp));
    if (auto written = pending.write_all(bytes); !written) return written;
    if (auto synced = pending.sync(); !synced) return synced;
    return pending.persist();
}

tl::expected<void, IoError> write_file_atomic(const std::filesystem::path& path,
                                              std::string_view bytes) {
    return write_file_atomic(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void remove_stale_temporaries(const std::filesystem::path& dir, std::chrono::seconds min_age) {
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Cleaning up is best effort: a directory that cannot be opened is left as it is, and no error
    // is reported.
    if (dir_fd < 0) return;
    // On success the listing owns the descriptor and closedir closes it; only the failure branch
    // closes it by hand.
    DIR* listing = ::fdopendir(dir_fd);
    if (listing == nullptr) {
        ::close(dir_fd);
        return;
    }
    // Files changed after this moment are kept. With a min_age of one hour, a file written 61
    // minutes ago goes and one written ten seconds ago stays, since a running write may still own
    // it.
    const auto newest = std::chrono::system_clock::now() - min_age;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!detail::is_temp_name(name)) continue;
        // Looked at and removed through the folder's descriptor, never
        // following a link.
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        const auto changed = std::chrono::system_clock::time_point(
            std::chrono::seconds(info.st_mtim.tv_sec) +
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        if (changed > newest) continue;
        (void)::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace ondrel::platform
