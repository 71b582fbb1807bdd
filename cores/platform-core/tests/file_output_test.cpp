/*
 * Tests write_file_atomic and remove_stale_temporaries on real files in a scratch directory, and
 * the single steps from file_output_steps.hpp directly. Besides the outcome, many cases check that
 * the old file is untouched after a failure and that no temporary file is left. The umask, the
 * working directory and the permission bits of directories are changed along the way; the first
 * two belong to the whole process, so these tests cannot share it with others running at the same
 * time.
 */
#include "ondrel/platform/file_output.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_output_steps.hpp"
#include "scratch_dir.hpp"

namespace ondrel::platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened also reads as empty, so an expected empty content needs a second
// check, such as mode_of, to prove that the file exists.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, const std::string& content, mode_t mode = 0644) {
    // The stream is a temporary and closes at the end of this statement. The mode is set
    // afterwards, so even a 0444 file can be filled first, and chmod makes the mode independent of
    // the umask.
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

// lstat reports a link itself and not its target. The mask drops the file type and keeps the
// permission bits.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The pattern is written out here and looser than is_temp_name, so a leftover with an odd middle
// part would be noticed too.
std::vector<std::string> temp_files_in(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(".output-") && name.ends_with(".part")) found.push_back(name);
    }
    return found;
}

using FileOutput = ScratchDir;

TEST_F(FileOutput, WritesAndReplacesWholeFilesWithMode0600) {
    struct Case {
        const char* name;
        std::string old_content;  // empty: no file before
        mode_t old_mode;
        std::string new_content;
    };
    // Covers new and existing targets, longer and shorter content, bytes that are not text, and
    // empty content both over an old file and as a new one.
    const std::vector<Case> cases = {
        {"fresh.json", "", 0, "{\"a\": 1}"},
        {"longer-before.txt", std::string(10'000, 'x'), 0644, "short"},
        {"other-bits.bin", "old", 0777, std::string("\0\x01\xff", 3)},
        {"becomes-empty.txt", "something", 0600, ""},
        {"fresh-empty.txt", "", 0, ""},
    };
    for (const auto& c : cases) {
        const auto target = dir_ / c.name;
        if (!c.old_content.empty()) put_file(target, c.old_content, c.old_mode);
        const auto written = write_file_atomic(target, c.new_content);
        ASSERT_TRUE(written) << c.name << ": " << written.error().text;
        EXPECT_EQ(read_file(target), c.new_content) << c.name;
        // The mode comes from the newly created temporary file, so the old 0644 or 0777 disappears
        // with the file that had it.
        EXPECT_EQ(mode_of(target), 0600u) << c.name;
    }
    EXPECT_TRUE(temp_files_in(dir_).empty());
}

TEST_F(FileOutput, ModeFollowsTheUmask) {
    ::umask(077);
    // The umask can only take bits away, and 077 takes none that 0600 has.
    ASSERT_TRUE(write_file_atomic(dir_ / "a", "x"));
    EXPECT_EQ(mode_of(dir_ / "a"), 0600u);
    ::umask(0277);
    // 0600 without the bits of 0277 leaves 0400. The write still works, because the descriptor was
    // opened for writing when the file was created.
    ASSERT_TRUE(write_file_atomic(dir_ / "b", "x"));
    EXPECT_EQ(mode_of(dir_ / "b"), 0400u);
}

TEST_F(FileOutput, RefusesTargetsThatCannotBeReplacedBeforeCreatingAnything) {
    fs::create_directory(dir_ / "a-dir");
    fs::create_directory(dir_ / "locked");
    // Has to be put in place before the directory is locked, as an ordinary user could not create
    // it afterwards.
    put_file(dir_ / "locked" / "inside.txt", "kept", 0644);
    ::chmod((dir_ / "locked").c_str(), 0555);
    put_file(dir_ / "read-only.txt", "kept", 0444);
    fs::create_directory_symlink(dir_ / "a-dir", dir_ / "link-to-dir");

    struct Case {
        fs::path target;
        IoErrorKind kind;
        const char* text;
    };
    // inside.txt is itself writable, so its refusal comes from the directory's mode 0555. The
    // check reads mode bits instead of trying to write, so the result is the same for root.
    const std::vector<Case> cases = {
        {dir_ / "a-dir", IoErrorKind::is_a_directory, "is a directory"},
        {dir_ / "link-to-dir", IoErrorKind::is_a_directory, "is a directory"},
        {dir_ / "read-only.txt", IoErrorKind::permission_denied, "permission denied"},
        {dir_ / "locked" / "inside.txt", IoErrorKind::permission_denied, "permission denied"},
        {dir_ / "locked" / "new.txt", IoErrorKind::permission_denied, "permission denied"},
    };
    for (const auto& c : cases) {
        const auto written = write_file_atomic(c.target, "new bytes");
        ASSERT_FALSE(written) << c.target;
        EXPECT_EQ(written.error().kind, c.kind) << c.target;
        // An unset number shows that the check refused and that no system call failed on the way.
        EXPECT_EQ(written.error().os_error, std::nullopt) << c.target;
        EXPECT_EQ(written.error().text, c.text) << c.target;
    }
    EXPECT_EQ(read_file(dir_ / "read-only.txt"), "kept");
    EXPECT_EQ(mode_of(dir_ / "read-only.txt"), 0444u);
    EXPECT_EQ(read_file(dir_ / "locked" / "inside.txt"), "kept");
    EXPECT_FALSE(fs::exists(dir_ / "locked" / "new.txt"));
    EXPECT_TRUE(temp_files_in(dir_).empty());
    EXPECT_TRUE(temp_files_in(dir_ / "locked").empty());
    EXPECT_TRUE(fs::is_empty(dir_ / "a-dir"));
}

TEST_F(FileOutput, MissingParentNamesTheTemporaryPath) {
    // Gets past the first check, since a target that does not exist is fine and a parent that
    // cannot be examined is left alone. The error therefore comes from creating the temporary
    // file.
    const auto written = write_file_atomic(dir_ / "missing" / "report.json", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, IoErrorKind::os);
    EXPECT_EQ(written.error().os_error, ENOENT);
    const std::string& text = written.error().text;
    const std::string head =
        "No such file or directory (os error 2) at path \"" + dir_.string() + "/missing/.output-";
    // The six random characters cannot be predicted, so the text is tested in parts: its total
    // length, the head, the tail and the characters between them.
    ASSERT_EQ(text.size(), head.size() + 6 + std::string_view(".part\"").size()) << text;
    EXPECT_TRUE(text.starts_with(head)) << text;
    EXPECT_TRUE(text.ends_with(".part\"")) << text;
    for (const char c : text.substr(head.size(), 6)) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
    }
    // Parent directories are not created on the caller's behalf.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(FileOutput, EmptyPathIsInvalidInput) {
    const auto written = write_file_atomic(fs::path(), "x");
    ASSERT_FALSE(written);
    // The first check sees only a file that does not exist, so the refusal comes from making the
    // path absolute.
    EXPECT_EQ(written.error().kind, IoErrorKind::invalid_input);
    EXPECT_EQ(written.error().text, "cannot make an empty path absolute");
}

TEST_F(FileOutput, SymlinkedTargetIsReplacedByARegularFile) {
    put_file(dir_ / "real.txt", "linked content", 0644);
    fs::create_symlink(dir_ / "real.txt", dir_ / "link.txt");
    // The rename replaces the directory entry, which is the link, so real.txt keeps its content.
    ASSERT_TRUE(write_file_atomic(dir_ / "link.txt", "new"));
    EXPECT_FALSE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(read_file(dir_ / "link.txt"), "new");
    EXPECT_EQ(read_file(dir_ / "real.txt"), "linked content");

    // The check follows the link: a link to a read-only file is refused.
    put_file(dir_ / "frozen.txt", "frozen", 0444);
    fs::create_symlink(dir_ / "frozen.txt", dir_ / "frozen-link.txt");
    const auto refused = write_file_atomic(dir_ / "frozen-link.txt", "new");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, IoErrorKind::permission_denied);
    // The link is still there, so the refusal came before anything was renamed.
    EXPECT_TRUE(fs::is_symlink(dir_ / "frozen-link.txt"));
}

// Changes the working directory for one scope. The initialiser remembers the old one before the
// constructor body switches, and the destructor goes back even when an assertion leaves the scope
// early.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const fs::path& dir) : old_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~WorkingDirectory() { fs::current_path(old_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    fs::path old_;
};

TEST_F(FileOutput, RelativePathsLandInTheWorkingDirectory) {
    fs::create_directory(dir_ / "sub");
    {
        const WorkingDirectory cwd(dir_);
        ASSERT_TRUE(write_file_atomic("report.json", "top"));
        // The "." components and the doubled slash are dropped while ".." stays, which leaves
        // sub/../sub/inner.txt below the scratch directory for the kernel to resolve.
        ASSERT_TRUE(write_file_atomic("./sub//../sub/./inner.txt", "inner"));
    }
    // Read through absolute paths after the working directory is restored, which proves where the
    // files landed.
    EXPECT_EQ(read_file(dir_ / "report.json"), "top");
    EXPECT_EQ(read_file(dir_ / "sub" / "inner.txt"), "inner");

    // For a bare file name the directory check looks at ".".
    ::chmod(dir_.c_str(), 0555);
    {
        const WorkingDirectory cwd(dir_);
        const auto refused = write_file_atomic("other.json", "x");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text, "permission denied");
    }
    ::chmod(dir_.c_str(), 0755);
    EXPECT_FALSE(fs::exists(dir_ / "other.json"));
}

TEST_F(FileOutput, ConcurrentWritesToOneTargetAllSucceed) {
    const auto target = dir_ / "shared.txt";
    // The two contents differ in letter and length, so a mixed or truncated file would equal
    // neither.
    const std::string a(4096, 'a');
    const std::string b(8192, 'b');
    const auto writer = [&target](const std::string& content, bool& all_ok) {
        // The write stands to the left of &&, so an earlier failure does not keep the remaining
        // rounds from running.
        for (int i = 0; i < 25; ++i)
            all_ok = write_file_atomic(target, content).has_value() && all_ok;
    };
    // Each thread has a flag of its own, read only after the join, so no lock is needed.
    bool ok_a = true;
    bool ok_b = true;
    std::thread first(writer, std::cref(a), std::ref(ok_a));
    std::thread second(writer, std::cref(b), std::ref(ok_b));
    first.join();
    second.join();
    EXPECT_TRUE(ok_a);
    EXPECT_TRUE(ok_b);
    const auto content = read_file(target);
    // Either writer may come last; what matters is that one content is there in full.
    EXPECT_TRUE(content == a || content == b);
    EXPECT_TRUE(temp_files_in(dir_).empty());
}

// A 64 KiB tmpfs in a private mount namespace of a child process stands in
// for a full disk; it needs root (or CAP_SYS_ADMIN), so the test skips elsewhere.
TEST_F(FileOutput, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
    // Differs from 0 and from the failure codes 10 to 15, so the parent can tell "not possible
    // here" from "went wrong".
    constexpr int kSkip = 77;
    const fs::path mount_point = dir_ / "small";
    fs::create_directory(mount_point);
    // The namespace belongs to the child, so the mount vanishes when it exits and the parent never
    // sees it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A failed assertion in the child would not reach the parent's test report, so each step has
    // its own exit code. _exit also skips the clean-up of objects inherited from the parent.
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(kSkip);
        // Must come before the tmpfs is mounted: in a shared tree the new mount would spread to
        // the parent's namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kSkip);
        if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) ::_exit(kSkip);
        const auto target = mount_point / "settings.json";
        if (!write_file_atomic(target, "old content")) ::_exit(10);
        // 512 KiB cannot fit into 64 KiB, so write_all has to run into ENOSPC, after a partial
        // write at the latest.
        const auto written = write_file_atomic(target, std::string(512 * 1024, 'z'));
        if (written) ::_exit(11);
        if (written.error().os_error != ENOSPC) ::_exit(12);
        if (written.error().text != "No space left on device (os error 28)") ::_exit(13);
        if (read_file(target) != "old content") ::_exit(14);
        // The partial temporary file must be gone as well, or it would keep the small disk full.
        if (!temp_files_in(mount_point).empty()) ::_exit(15);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkip) {
        GTEST_SKIP() << "cannot mount a small tmpfs in a private mount namespace (needs root)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the exit codes in the child above";
}

// Only what a crashed write leaves is removed: the exact name pattern, a
// regular file, and old enough that no write of a running program owns it.
TEST_F(FileOutput, RemovesOnlyOldLeftoversOfCrashedWrites) {
    enum class Kind { file, directory, symlink };
    struct Case {
        const char* name;
        Kind kind;
        bool old;
        bool removed;
    };
    // Each kept file breaks one condition: something after the suffix, five or seven characters
    // instead of six, a "-" among them, no leading dot, a different name altogether, too fresh, or
    // not a regular file.
    const Case cases[] = {
        {".output-Ab3xY9.part", Kind::file, true, true},
        {".output-000000.part", Kind::file, true, true},
        {".output-Ab3xY9.part.old", Kind::file, true, false},
        {".output-Ab3xY.part", Kind::file, true, false},
        {".output-Ab3xY90.part", Kind::file, true, false},
        {".output-Ab3-Y9.part", Kind::file, true, false},
        {"output-Ab3xY9.part", Kind::file, true, false},
        {"settings.json", Kind::file, true, false},
        {".output-Fresh1.part", Kind::file, false, false},
        {".output-Folder.part", Kind::directory, true, false},
        {".output-Linked.part", Kind::symlink, true, false},
    };
    put_file(dir_ / "target", "kept");
    // One minute beyond the one-hour limit used below, so the time the test itself takes does not
    // matter.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(61);
    for (const auto& c : cases) {
        const auto path = dir_ / c.name;
        switch (c.kind) {
            case Kind::file:
                put_file(path, "x");
                break;
            case Kind::directory:
                fs::create_directory(path);
                break;
            case Kind::symlink:
                fs::create_symlink(dir_ / "target", path);
                break;
        }
        // last_write_time follows links and would change the target instead of the link, so links
        // are left out.
        if (c.old && c.kind != Kind::symlink) fs::last_write_time(path, old);
    }
    // An old target behind a link does not make the link a leftover.
    fs::last_write_time(dir_ / "target", old);

    remove_stale_temporaries(dir_, std::chrono::hours(1));
    for (const auto& c : cases) {
        // symlink_status looks at the link itself; a plain exists would answer for its target.
        EXPECT_EQ(fs::exists(fs::symlink_status(dir_ / c.name)), !c.removed) << c.name;
    }
    EXPECT_EQ(read_file(dir_ / "target"), "kept");
    // A folder that is not there is no error.
    remove_stale_temporaries(dir_ / "missing", std::chrono::hours(1));
}

TEST(FileOutputSteps, MakesPathsAbsoluteLexically) {
    const std::string cwd = fs::current_path().string();
    // Two leading slashes are kept and three become one. ".." survives even directly after the
    // working directory, and so does a trailing slash.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/a/b", "/a/b"},
        {"/a//b/./c", "/a/b/c"},
        {"/a/../b", "/a/../b"},
        {"//host/share", "//host/share"},
        {"///a", "/a"},
        {"/", "/"},
        {"/a/b/", "/a/b/"},
        {"report.json", cwd + "/report.json"},
        {"./x/./y", cwd + "/x/y"},
        {"../up", cwd + "/../up"},
        {"dir/", cwd + "/dir/"},
    };
    for (const auto& [input, expected] : cases) {
        const auto absolute = detail::make_absolute(input);
        ASSERT_TRUE(absolute) << input;
        EXPECT_EQ(absolute->string(), expected) << input;
    }
    EXPECT_FALSE(detail::make_absolute(""));
}

TEST(FileOutputSteps, FindsTheParentOrDot) {
    // The root and the empty path have no parent and give ".". In "/a/b/." the last component only
    // repeats the directory, so the parent is "/a" and not "/a/b".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"report.json", "."},
        {"/report.json", "/"},
        {"/a/b", "/a"},
        {"a/b/", "a"},
        {"a//b", "a"},
        {"/", "."},
        {"", "."},
        {"./x", "."},
        {"//host/x", "//host"},
        {"/a/b/.", "/a"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(detail::parent_or_dot(input).string(), expected) << input;
    }
}

TEST_F(FileOutput, RetriesNameCollisionsUpToTheLimit) {
    // Occupies the name that both sources below offer first.
    put_file(dir_ / ".output-AAAAAA.part", "someone else's", 0644);

    int calls = 0;
    const auto always_taken = [&calls]() -> tl::expected<std::string, IoError> {
        ++calls;
        return "AAAAAA";
    };
    const auto exhausted = detail::create_temp_in(dir_, always_taken);
    ASSERT_FALSE(exhausted);
    EXPECT_EQ(exhausted.error().kind, IoErrorKind::already_exists);
    EXPECT_EQ(exhausted.error().text, "too many temporary files exist");
    // One name is drawn for each attempt and none after the last.
    EXPECT_EQ(calls, 65'536);

    calls = 0;
    const auto second_free = [&calls]() -> tl::expected<std::string, IoError> {
        // Collides on the first call and offers a free name on the second.
        return ++calls == 1 ? "AAAAAA" : "BBBBBB";
    };
    const auto created = detail::create_temp_in(dir_, second_free);
    // create_temp_in hands over the open descriptor, so the test has to close it.
    ASSERT_TRUE(created) << created.error().text;
    ::close(created->fd);
    EXPECT_EQ(created->path, dir_ / ".output-BBBBBB.part");
    EXPECT_EQ(mode_of(created->path), 0600u);
    // The exclusive open must neither truncate nor reuse the file that was already there.
    EXPECT_EQ(read_file(dir_ / ".output-AAAAAA.part"), "someone else's");
}

TEST(FileOutputSteps, NamePartsUseEveryLetterAndDigit) {
    // Collects the distinct characters over all rounds; 2000 names of six make 12,000 draws.
    std::set<char> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto part = detail::random_name_part();
        ASSERT_TRUE(part);
        ASSERT_EQ(part->size(), 6u);
        for (const char c : *part) {
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << *part;
            seen.insert(c);
        }
    }
    // 12,000 draws over 62 characters: a missing one would mean a skewed draw.
    EXPECT_EQ(seen.size(), 62u);
}

TEST(FileOutputSteps, OsErrorsShowTheSystemTextAndNumber) {
    // The text is the system's own, and the number is the value of EACCES on Linux.
    EXPECT_EQ(os_io_error(EACCES).text, "Permission denied (os error 13)");
    EXPECT_EQ(os_io_error(ENOSPC).os_error, ENOSPC);
    EXPECT_EQ(os_io_error(ENOSPC).kind, IoErrorKind::os);
}

}  // namespace
}  // namespace ondrel::platform
