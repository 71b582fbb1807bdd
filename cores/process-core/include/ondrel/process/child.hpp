#pragma once

#include <sys/types.h>

#include <csignal>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/process/file_descriptor.hpp"

namespace ondrel::process {

// Where one of the child's standard streams goes.
enum class Stdio { null, pipe };

struct SpawnRequest {
    // A program with a "/" is used as given; a bare name is looked up in PATH.
    std::string program;
    // The arguments after the program name; never seen by a shell.
    std::vector<std::string> args;
    Stdio in = Stdio::null;
    Stdio out = Stdio::null;
    Stdio err = Stdio::null;
    // The signal the child gets when the thread that started it ends (Linux
    // ties this to the starting thread, not to the whole process); 0 for
    // none. A child that must finish its work on the way out, such as a
    // recorder writing its file's index, asks for one it handles: it then
    // runs under a small guard process of its own, so that the signal comes
    // once however many threads the process has, and the Child (its pid,
    // wait and status) stands for that guard, which ends as the program
    // ends; a kill still reaches the program.
    int parent_death_signal = SIGKILL;
};

struct ExitStatus {
    std::optional<int> code;    // set when the child exited
    std::optional<int> signal;  // set when a signal ended it

    [[nodiscard]] bool success() const { return code && *code == 0; }
    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

namespace detail {
struct ChildControl;
}

// Kills a child from any thread. Once the child has been reaped a kill does
// nothing, so a recycled process id is never hit.
class KillHandle {
  public:
    KillHandle() = default;
    explicit KillHandle(std::shared_ptr<detail::ChildControl> control)
        : control_(std::move(control)) {}
    // Sends SIGKILL unless the child is gone; false when nothing was sent.
    bool kill() const;

  private:
    std::shared_ptr<detail::ChildControl> control_;
};

// One started child process. Dropping a child that was not reaped kills and
// reaps it, so no zombie is ever left behind.
class Child {
  public:
    Child() = default;
    Child(Child&&) noexcept = default;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    [[nodiscard]] pid_t pid() const;
    [[nodiscard]] bool reaped() const;

    // The parent's ends of the pipes asked for; closed ones are not open.
    FileDescriptor& stdin_pipe() { return in_; }
    FileDescriptor& stdout_pipe() { return out_; }
    FileDescriptor& stderr_pipe() { return err_; }

    [[nodiscard]] KillHandle kill_handle() const { return KillHandle(control_); }

    // SIGKILL; an error only when the signal could not be sent to a live child.
    [[nodiscard]] tl::expected<void, std::error_code> kill();
    // Blocks until the child ends and reaps it; a reaped child gives its status again.
    [[nodiscard]] tl::expected<ExitStatus, std::error_code> wait();
    // Reaps the child when it has ended, else nothing.
    [[nodiscard]] tl::expected<std::optional<ExitStatus>, std::error_code> try_wait();

  private:
    friend tl::expected<Child, std::error_code> spawn(const SpawnRequest& request);
    std::shared_ptr<detail::ChildControl> control_;
    FileDescriptor in_, out_, err_;
};

// Starts a child. Every descriptor this layer opens is close-on-exec and the
// child keeps only its three standard streams.
[[nodiscard]] tl::expected<Child, std::error_code> spawn(const SpawnRequest& request);

// The first executable regular file called name in PATH (or in the default
// path when PATH is unset); empty PATH entries are skipped.
[[nodiscard]] std::optional<std::string> find_in_path(std::string_view name);

// Ignores SIGPIPE for the whole process; the first call does it, later ones
// nothing. spawn calls it.
void ignore_sigpipe();

}  // namespace ondrel::process
