/*
 * Runs spawn, Child and KillHandle against real processes. A test fills a SpawnRequest, mostly
 * through request_for, whose first argument picks what the test child does, then checks the pipes,
 * the error or the ExitStatus. Where a child writes to a pipe, the test reads it to the end before
 * waiting, since a child stuck on a full pipe would not exit. Some tests change PATH, signal
 * actions or the signal mask, which belong to the whole process or thread, and put them back
 * before their assertions can return early.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/process/child.hpp"

namespace ondrel::process {
namespace {

const std::string kChild = ONDREL_TEST_CHILD;

// Sets only the program, arguments and stdout; stdin and stderr keep the defaults of SpawnRequest.
// Tests that read no output pass Stdio::null.
SpawnRequest request_for(std::vector<std::string> args, Stdio out = Stdio::pipe) {
    SpawnRequest request;
    request.program = kChild;
    request.args = std::move(args);
    request.out = out;
    return request;
}

// Returns at end of file, which comes only once the last write end is closed, so for a running
// child this blocks until it closes the stream or ends. A read error also stops the loop and
// yields the text so far.
std::string read_all(FileDescriptor& fd) {
    std::string text;
    std::byte buffer[4096];
    for (;;) {
        auto n = read_some(fd.get(), buffer);
        if (!n || *n == 0) break;
        text.append(reinterpret_cast<const char*>(buffer), *n);
    }
    return text;
}

// A view, not a copy: the text must outlive the returned span.
std::span<const std::byte> bytes_of(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Signal 0 delivers nothing and only checks the target. Any error but ESRCH, such as EPERM, still
// means the process is there. A zombie counts as existing, so false for a child's id also shows
// that it was reaped.
bool process_exists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

TEST(Spawn, ExitStatusComesBack) {
    struct Case {
        std::vector<std::string> args;
        ExitStatus status;
    };
    // 255 is the largest code that fits the eight bits an exit status keeps. An unknown mode falls
    // through to the child's final return of 100.
    const std::vector<Case> cases = {
        {{"exit", "0"}, {0, std::nullopt}},
        {{"exit", "3"}, {3, std::nullopt}},
        {{"exit", "255"}, {255, std::nullopt}},
        {{"unknown-mode"}, {100, std::nullopt}},
    };
    for (const auto& c : cases) {
        auto child = spawn(request_for(c.args, Stdio::null));
        ASSERT_TRUE(child) << child.error().message();
        auto status = child->wait();
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.status) << c.args[0];
        EXPECT_EQ(status->success(), c.status.code == 0);
        EXPECT_TRUE(child->reaped());
        // A reaped child keeps answering with the same status.
        EXPECT_EQ(child->wait().value(), *status);
        EXPECT_EQ(child->try_wait().value(), std::optional(*status));
    }
}

TEST(Spawn, ArgumentsReachTheChildVerbatimWithoutAShell) {
    const std::vector<std::string> args = {"args",      "two words", "$HOME",  "; echo hacked",
                                           "'quoted'",  "*",         "-flag",  "",
                                           "$(whoami)", "a\tb",      "ünïcödé"};
    auto child = spawn(request_for(args));
    ASSERT_TRUE(child);
    std::string expected;
    // Starts at 1 because the child prints what follows its mode, one argument a line. The empty
    // argument must show up as an empty line, so a dropped one would change the output.
    for (std::size_t i = 1; i < args.size(); ++i) expected += args[i] + "\n";
    EXPECT_EQ(read_all(child->stdout_pipe()), expected);
    EXPECT_TRUE(child->wait()->success());
}

TEST(Spawn, PipesCarryStdinStdoutAndStderr) {
    auto request = request_for({"cat"});
    request.in = Stdio::pipe;
    request.err = Stdio::pipe;
    auto child = spawn(request);
    ASSERT_TRUE(child);
    const std::string payload(100000, 'x');  // larger than a pipe's buffer
    // Writing needs its own thread. The child echoes as it reads, so with nobody draining stdout
    // it would block on that full pipe, stop reading stdin, and leave write_all blocked as well.
    std::thread writer([&] {
        EXPECT_TRUE(write_all(child->stdin_pipe().get(), bytes_of(payload)));
        // Closing our end gives the child its end of file; without it the child would keep reading
        // and read_all would not return.
        child->stdin_pipe().reset();
    });
    EXPECT_EQ(read_all(child->stdout_pipe()), payload);
    writer.join();
    // The note is a few bytes and fits in the pipe, so the child could finish writing it while
    // only stdout was being read.
    EXPECT_EQ(read_all(child->stderr_pipe()), "done\n");
    EXPECT_TRUE(child->wait()->success());
}

TEST(Spawn, NullStdinReadsAsEmptyAndUnaskedPipesStayClosed) {
    auto child = spawn(request_for({"cat"}));
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->stdin_pipe().is_open());
    EXPECT_FALSE(child->stderr_pipe().is_open());
    EXPECT_EQ(read_all(child->stdout_pipe()), "");
    EXPECT_TRUE(child->wait()->success());
}

TEST(Spawn, ChildSeesOnlyItsStandardStreamsAndOurEndsAreCloseOnExec) {
    // A descriptor some other code opened without close-on-exec.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    auto request = request_for({"fds"});
    request.in = Stdio::pipe;
    request.err = Stdio::pipe;
    auto child = spawn(request);
    ASSERT_TRUE(child);
    for (int fd :
         {child->stdin_pipe().get(), child->stdout_pipe().get(), child->stderr_pipe().get()}) {
        // Without the flag, a program started later could inherit our ends and hold a pipe open,
        // so its reader would see no end of file.
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << fd;
    }
    // The child leaves out the descriptor it lists the directory with, so an inherited one would
    // appear as an extra line.
    EXPECT_EQ(read_all(child->stdout_pipe()), "0\n1\n2\n");
    EXPECT_TRUE(child->wait()->success());
    ::close(leaky);
}

void on_signal(int) {}

TEST(Spawn, ChildStartsWithDefaultSignalActionsAndNothingBlocked) {
    // Ours: SIGPIPE ignored (by spawn), a handler for SIGUSR1, SIGUSR2 blocked.
    struct sigaction handler {};
    handler.sa_handler = on_signal;
    struct sigaction saved {};
    ::sigaction(SIGUSR1, &handler, &saved);
    sigset_t usr2, old_mask;
    ::sigemptyset(&usr2);
    ::sigaddset(&usr2, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &usr2, &old_mask);
    // Exec itself resets caught signals to their default, but ignored signals and the blocked mask
    // carry over. SIGPIPE and SIGUSR2 therefore test what spawn does, beyond what exec gives.
    auto child = spawn(request_for({"signals"}));
    ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    ::sigaction(SIGUSR1, &saved, nullptr);
    ASSERT_TRUE(child);
    EXPECT_EQ(read_all(child->stdout_pipe()), "default\ndefault\nunblocked\n");
    EXPECT_TRUE(child->wait()->success());
    struct sigaction ours {};
    ::sigaction(SIGPIPE, nullptr, &ours);
    EXPECT_EQ(ours.sa_handler, SIG_IGN);
}

TEST(Spawn, WritingToAChildThatStoppedReadingIsAnOrdinaryEpipe) {
    auto request = request_for({"exit", "0"}, Stdio::null);
    request.in = Stdio::pipe;
    auto child = spawn(request);
    ASSERT_TRUE(child);
    // Once the child is reaped, its read end is gone, so the write below cannot succeed by merely
    // filling the pipe's buffer.
    ASSERT_TRUE(child->wait());
    const std::string payload(200000, 'y');
    auto written = write_all(child->stdin_pipe().get(), bytes_of(payload));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), std::error_code(EPIPE, std::system_category()));
}

TEST(Spawn, FailuresAreErrorsNotChildren) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("process-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto plain = dir / "not-executable";
    std::ofstream(plain) << "#!/bin/sh\n";
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int error;
    };
    // The explicit length 3 keeps the NUL inside the string. Exec takes NUL-terminated arguments,
    // so "a\0b" would otherwise reach the child as "a"; spawn has to refuse it.
    const std::vector<Case> cases = {
        {(dir / "missing").string(), {}, ENOENT},           {plain.string(), {}, EACCES},
        {"no-such-program-anywhere", {}, ENOENT},           {"", {}, EINVAL},
        {kChild, {"args", std::string("a\0b", 3)}, EINVAL},
    };
    for (const auto& c : cases) {
        SpawnRequest request;
        request.program = c.program;
        request.args = c.args;
        auto child = spawn(request);
        ASSERT_FALSE(child) << c.program;
        EXPECT_EQ(child.error().value(), c.error) << c.program;
    }
    std::filesystem::remove_all(dir);
}

TEST(Spawn, BareNamesAreFoundInPath) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("process-path-" + std::to_string(::getpid()));
    const auto other = dir / "other";
    std::filesystem::create_directories(other);
    std::filesystem::create_symlink(kChild, dir / "helper");
    std::ofstream(other / "helper") << "not a program";  // earlier in PATH, not executable
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ("::" + other.string() + ":" + dir.string()).c_str(), 1);
    // The search must get past two empty entries and the non-executable file in "other" before it
    // reaches the symlink. A name with a slash, as below, is not searched for at all.
    EXPECT_EQ(find_in_path("helper"), (dir / "helper").string());
    EXPECT_EQ(find_in_path("absent"), std::nullopt);
    EXPECT_EQ(find_in_path("sub/helper"), std::nullopt);
    SpawnRequest request;
    request.program = "helper";
    request.args = {"exit", "7"};
    // Has to run while PATH is still changed, since the bare name is resolved here.
    auto child = spawn(request);
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->wait()->code, 7);
    std::filesystem::remove_all(dir);
}

TEST(Kill, KillWaitAndTryWait) {
    auto child = spawn(request_for({"sleep"}, Stdio::null));
    ASSERT_TRUE(child);
    auto running = child->try_wait();
    ASSERT_TRUE(running);
    // Two layers: the call succeeded, and the empty optional inside means the child is still
    // running.
    EXPECT_EQ(*running, std::nullopt);
    const KillHandle handle = child->kill_handle();
    EXPECT_TRUE(handle.kill());
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
    EXPECT_FALSE(status->success());
    // After the reap neither kill reaches a process id that may be reused.
    EXPECT_FALSE(handle.kill());
    // Child::kill reports success for a child already reaped, whereas the handle above returns
    // false.
    EXPECT_TRUE(child->kill());
    EXPECT_FALSE(process_exists(child->pid()));
}

TEST(Kill, KillFromAnotherThreadWhileWaiting) {
    auto child = spawn(request_for({"sleep"}, Stdio::null));
    ASSERT_TRUE(child);
    const KillHandle handle = child->kill_handle();
    // The kill may land before or during the wait; both must end with SIGKILL. If wait shut out
    // kill while blocked, this test would hang.
    std::thread killer([handle] { EXPECT_TRUE(handle.kill()); });
    auto status = child->wait();
    killer.join();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
}

TEST(Kill, DroppingAChildKillsAndReapsIt) {
    pid_t pid = 0;
    KillHandle handle;
    {
        auto child = spawn(request_for({"sleep"}, Stdio::null));
        ASSERT_TRUE(child);
        pid = child->pid();
        handle = child->kill_handle();
        // Ownership moves to this object, so its destructor at the end of the block is what ends
        // the process. The handle is declared outside the block to be tried after that.
        Child moved = std::move(*child);
        EXPECT_EQ(moved.pid(), pid);
        EXPECT_TRUE(process_exists(pid));
    }
    EXPECT_FALSE(process_exists(pid));  // not even a zombie
    EXPECT_FALSE(handle.kill());
}

// The signal a child gets when the thread that started it ends: SIGKILL
// unless the request names none.
TEST(Kill, ChildGetsItsSignalWhenTheThreadThatStartedItEnds) {
    struct Case {
        std::optional<int> asked;  // none: the default
        std::optional<int> got;    // none: still running
    };
    // Asking for 0 turns the signal off, so that child must outlive its starting thread.
    const Case cases[] = {{std::nullopt, SIGKILL}, {0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked ? std::to_string(*c.asked) : "default");
        // Lives outside the thread, so the child's end comes from the thread ending and not from
        // this object's destructor.
        Child child;
        std::thread starter([&] {
            auto request = request_for({"sleep"}, Stdio::null);
            if (c.asked) request.parent_death_signal = *c.asked;
            auto started = spawn(request);
            ASSERT_TRUE(started);
            child = std::move(*started);
        });
        starter.join();
        if (!c.got) {
            // Gives an unwanted signal time to land before the child is checked.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            auto running = child.try_wait();
            ASSERT_TRUE(running);
            EXPECT_FALSE(running->has_value());
            // The sleeping child does not exit by itself, so without this the wait below would
            // block for good. It is also why this case ends with SIGKILL.
            ASSERT_TRUE(child.kill());
        }
        auto status = child.wait();  // returns only because the child was signalled
        ASSERT_TRUE(status);
        EXPECT_EQ(status->signal, c.got.value_or(SIGKILL));
    }
}

std::string read_line(FileDescriptor& fd) {
    std::string line;
    std::byte c[1];
    // Reads a byte at a time so that nothing after the newline is consumed and a later read_all
    // gets the rest. End of file or an error returns the line without its newline.
    while (line.empty() || line.back() != '\n') {
        auto n = read_some(fd.get(), c);
        if (!n || *n != 1) break;
        line += static_cast<char>(c[0]);
    }
    return line;
}

SpawnRequest term_counter() {
    auto request = request_for({"count-term"});
    request.parent_death_signal = SIGTERM;
    return request;
}

// A signal the child handles comes once when the starting thread ends, and
// the child finishes its work.
TEST(Kill, AHandledParentDeathSignalComesOnce) {
    Child child;
    std::thread starter([&] {
        auto started = spawn(term_counter());
        ASSERT_TRUE(started);
        child = std::move(*started);
        // The child prints this after installing its handler. If the thread ended sooner, SIGTERM
        // could still have its default action and kill the child.
        ASSERT_EQ(read_line(child.stdout_pipe()), "ready\n");
    });
    starter.join();
    // The child keeps counting for about 300 ms (30 naps of 10 ms) after the first signal, so a
    // second one in that time would make this 2.
    EXPECT_EQ(read_all(child.stdout_pipe()), "1\n");
    EXPECT_TRUE(child.wait());
}

// When a process with several threads ends, Linux hands a child from thread
// to thread and sends the parent-death signal each time; the child must
// still get it once.
TEST(Kill, AHandledParentDeathSignalComesOnceWhenAllThreadsEnd) {
    const auto note = std::filesystem::temp_directory_path() /
                      ("ondrel-count-term-" + std::to_string(::getpid()));
    std::filesystem::remove(note);
    const pid_t process = ::fork();
    ASSERT_GE(process, 0);
    if (process == 0) {
        // A process of two threads: the one that starts the child ends
        // first, then the main thread.
        std::thread starter([&] {
            // The count goes to a file because the pipe's reader ends along with the forked
            // process.
            auto request = request_for({"count-term", note.string()});
            request.parent_death_signal = SIGTERM;
            auto started = spawn(request);
            // Failures in the forked process travel as exit codes, 1 for spawn and 2 for a missing
            // "ready", to the waitpid check below.
            if (!started) ::_exit(1);
            // Kept, not dropped: dropping a child kills it.
            auto* child = new Child(std::move(*started));
            if (read_line(child->stdout_pipe()) != "ready\n") ::_exit(2);
        });
        starter.join();
        // Keeps the two thread ends apart. Standard signals do not queue, so two that were pending
        // together would merge into one and hide a repeat.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(process, &status, 0), process);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string count;
    // The counting child is a grandchild, so waitpid cannot await it here. The loop polls for up
    // to about 5 s (500 times 10 ms); a file that is missing or still empty leaves count empty and
    // is tried again.
    for (int i = 0; i < 500 && count.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(note);
        std::getline(in, count);
    }
    EXPECT_EQ(count, "1");
    std::filesystem::remove(note);
}

// Such a child is otherwise like any other: its exit status, its streams,
// and a kill that ends it at once.
TEST(Kill, AChildWithAHandledParentDeathSignalIsLikeAnyOther) {
    auto exits = request_for({"exit", "7"});
    exits.parent_death_signal = SIGTERM;
    auto exited = spawn(exits);
    ASSERT_TRUE(exited);
    EXPECT_EQ(exited->wait()->code, 7);

    auto fds = request_for({"fds"});
    fds.parent_death_signal = SIGTERM;
    auto listed = spawn(fds);
    ASSERT_TRUE(listed);
    // Nothing spawn may open to handle such a signal can stay visible in the child.
    EXPECT_EQ(read_all(listed->stdout_pipe()), "0\n1\n2\n");

    auto missing = request_for({});
    missing.program = "/nonexistent/program";
    missing.parent_death_signal = SIGTERM;
    auto refused = spawn(missing);
    ASSERT_FALSE(refused);
    // A failed exec must still surface from spawn itself, not as a child that exits early.
    EXPECT_EQ(refused.error(), std::errc::no_such_file_or_directory);

    auto counting = spawn(term_counter());
    ASSERT_TRUE(counting);
    // Makes sure the child is counting before it is killed.
    ASSERT_EQ(read_line(counting->stdout_pipe()), "ready\n");
    ASSERT_TRUE(counting->kill());
    // Killed, not asked to finish: it never writes its count.
    EXPECT_EQ(read_all(counting->stdout_pipe()), "");
    EXPECT_EQ(counting->wait()->signal, SIGKILL);
}

}  // namespace
}  // namespace ondrel::process
