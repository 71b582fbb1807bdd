#include "ondrel/process/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace ondrel::process {

namespace detail {
// Shared by a child and its kill handles. Reaping happens under the lock, so a
// kill either reaches the live (or zombie) child or sees that it is gone.
struct ChildControl {
    std::mutex mutex;
    pid_t pid = -1;
    bool own_group = false;  // a guarded child: a kill goes to its whole group
    bool reaped = false;
    ExitStatus status;

    [[nodiscard]] int send_kill() const { return ::kill(own_group ? -pid : pid, SIGKILL); }
};
}  // namespace detail

namespace {

std::error_code errno_code(int value) {
    return {value, std::system_category()};
}

ExitStatus status_of(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) status.code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
    return status;
}

// Keeps our descriptors clear of 0, 1 and 2, so that the child's dup2 onto
// its standard streams never lands on a source it still needs.
tl::expected<FileDescriptor, std::error_code> above_std(int fd) {
    if (fd < 0) return tl::unexpected(errno_code(errno));
    if (fd > 2) return FileDescriptor(fd);
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    if (moved < 0) return tl::unexpected(errno_code(saved));
    return FileDescriptor(moved);
}

struct PipeEnds {
    FileDescriptor read, write;
};

tl::expected<PipeEnds, std::error_code> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return tl::unexpected(errno_code(errno));
    auto read_end = above_std(fds[0]);
    auto write_end = above_std(fds[1]);
    if (!read_end) return tl::unexpected(read_end.error());
    if (!write_end) return tl::unexpected(write_end.error());
    return PipeEnds{std::move(*read_end), std::move(*write_end)};
}

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

struct ExecPlan {
    const char* path;
    char* const* argv;
    int in, out, err, report;
    int parent_death_signal;
    pid_t parent;
    // Set for a parent-death signal other than SIGKILL: the child is started
    // under a guard process (see guard_child).
    bool guarded;
};

// Runs in a vfork child, on the parent's stack and memory until execve:
// only system calls, no allocation, nothing the parent could see. Not
// instrumented, so the sanitizer leaves no marks on the shared stack.
[[noreturn]] __attribute__((no_sanitize_address, noinline)) void exec_child(const ExecPlan& plan) {
    const int in = plan.in, out = plan.out, err = plan.err, report = plan.report;
    if (plan.parent_death_signal != 0) {
        ::prctl(PR_SET_PDEATHSIG, plan.parent_death_signal);
        if (::getppid() != plan.parent) ::_exit(127);
    }
    // Every signal is blocked here (see start_child). A handler of the
    // parent must never run in the child, and an ignored SIGPIPE would
    // survive exec: both go back to the default before anything is unblocked.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0) continue;
        if (current.sa_handler == SIG_DFL) continue;
        if (current.sa_handler == SIG_IGN && sig != SIGPIPE) continue;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(sig, &dfl, nullptr);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    int failure = 0;
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) failure = errno;
    if (failure == 0) {
        // Descriptors opened elsewhere without close-on-exec stay out of the child.
        if (report > 3) ::close_range(3, static_cast<unsigned>(report) - 1, 0);
        ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
        ::execve(plan.path, plan.argv, environ);
        failure = errno;
    }
    [[maybe_unused]] const ssize_t ignored = ::write(report, &failure, sizeof failure);
    ::_exit(127);
}

// Linux sends the parent-death signal each time a child is handed to another
// parent: when the thread that started it ends while other threads of the
// process live, and again as each of them ends. A program that counts such
// signals (ffmpeg turns its second into "stop at once") would see several
// when the process dies. So such a child gets a parent of a single thread:
// this forked copy, which dies with SIGKILL with the starting thread, starts
// the program, waits for it and ends the same way it did. The program then
// gets its signal exactly once. Runs with every signal blocked and only
// system calls.
[[noreturn]] __attribute__((noinline)) void guard_child(const ExecPlan& plan) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != plan.parent) ::_exit(127);
    // A group of its own: a kill reaches the program too, and a terminal's
    // Ctrl-C does not add a second signal to the one the program gets.
    ::setpgid(0, 0);
    int failure = 0;
    if (::dup2(plan.in, 0) < 0 || ::dup2(plan.out, 1) < 0 || ::dup2(plan.err, 2) < 0) {
        failure = errno;
    }
    // Nothing of the parent's stays open here, or its pipes would not close.
    if (plan.report > 3) ::close_range(3, static_cast<unsigned>(plan.report) - 1, 0);
    ::close_range(static_cast<unsigned>(plan.report) + 1, ~0U, 0);
    pid_t program = -1;
    if (failure == 0) {
        ExecPlan inner = plan;
        inner.in = 0;
        inner.out = 1;
        inner.err = 2;
        inner.parent = ::getpid();
        inner.guarded = false;
        program = ::vfork();
        if (program == 0) exec_child(inner);
        if (program < 0) failure = errno;
    }
    if (failure != 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(plan.report, &failure, sizeof failure);
        ::_exit(127);
    }
    ::close_range(0, ~0U, 0);
    int raw = 0;
    while (::waitpid(program, &raw, 0) < 0) {
        if (errno != EINTR) ::_exit(127);
    }
    if (WIFSIGNALED(raw)) {
        const int sig = WTERMSIG(raw);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(sig, &dfl, nullptr);
        sigset_t only;
        ::sigemptyset(&only);
        ::sigaddset(&only, sig);
        ::kill(::getpid(), sig);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::_exit(128 + sig);
    }
    ::_exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 127);
}

// Kept apart so that nothing of the caller lives across vfork. Signals stay
// blocked while the child shares this thread's stack.
__attribute__((noinline)) pid_t start_child(const ExecPlan* plan) {
    sigset_t all, saved;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);
    pid_t pid = -1;
    if (plan->guarded) {
        // A copy of its own, since the guard outlives the start.
        pid = ::fork();
        if (pid == 0) guard_child(*plan);
        // Also here, so that a kill right after the start reaches the group.
        if (pid > 0) ::setpgid(pid, pid);
    } else {
        pid = ::vfork();
        if (pid == 0) exec_child(*plan);
    }
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = error;
    return pid;
}

}  // namespace

bool KillHandle::kill() const {
    if (!control_) return false;
    std::lock_guard lock(control_->mutex);
    if (control_->reaped || control_->pid <= 0) return false;
    return control_->send_kill() == 0;
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        Child discarded(std::move(*this));
        control_ = std::move(other.control_);
        in_ = std::move(other.in_);
        out_ = std::move(other.out_);
        err_ = std::move(other.err_);
    }
    return *this;
}

Child::~Child() {
    in_.reset();
    out_.reset();
    err_.reset();
    if (control_ && !reaped()) {
        (void)kill();
        (void)wait();
    }
}

pid_t Child::pid() const {
    return control_ ? control_->pid : -1;
}

bool Child::reaped() const {
    if (!control_) return true;
    std::lock_guard lock(control_->mutex);
    return control_->reaped;
}

tl::expected<void, std::error_code> Child::kill() {
    if (!control_) return tl::unexpected(errno_code(ESRCH));
    std::lock_guard lock(control_->mutex);
    if (control_->reaped) return {};
    if (control_->send_kill() != 0) return tl::unexpected(errno_code(errno));
    return {};
}

tl::expected<ExitStatus, std::error_code> Child::wait() {
    if (!control_) return tl::unexpected(errno_code(ECHILD));
    for (;;) {
        {
            std::lock_guard lock(control_->mutex);
            if (control_->reaped) return control_->status;
        }
        // Waits without reaping, so the process id stays ours until the
        // reap below runs under the lock that kill handles take.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(control_->pid), &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(errno_code(errno));
        }
        auto status = try_wait();
        if (!status) return tl::unexpected(status.error());
        if (*status) return **status;
    }
}

tl::expected<std::optional<ExitStatus>, std::error_code> Child::try_wait() {
    if (!control_) return tl::unexpected(errno_code(ECHILD));
    std::lock_guard lock(control_->mutex);
    if (control_->reaped) return control_->status;
    int raw = 0;
    pid_t got = 0;
    do {
        got = ::waitpid(control_->pid, &raw, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return tl::unexpected(errno_code(errno));
    if (got == 0) return std::nullopt;
    control_->reaped = true;
    control_->status = status_of(raw);
    return control_->status;
}

void ignore_sigpipe() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, nullptr);
    });
}

std::optional<std::string> find_in_path(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const char* env = std::getenv("PATH");
    std::string_view dirs = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty()) {
            std::string candidate(dir);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            if (is_executable_file(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

tl::expected<Child, std::error_code> spawn(const SpawnRequest& request) {
    ignore_sigpipe();
    const auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
    if (request.program.empty() || has_nul(request.program)) {
        return tl::unexpected(errno_code(EINVAL));
    }
    for (const auto& arg : request.args) {
        if (has_nul(arg)) return tl::unexpected(errno_code(EINVAL));
    }
    std::string path = request.program;
    if (path.find('/') == std::string::npos) {
        auto found = find_in_path(path);
        if (!found) return tl::unexpected(errno_code(ENOENT));
        path = std::move(*found);
    }

    std::vector<char*> argv;
    argv.reserve(request.args.size() + 2);
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    FileDescriptor null_device;
    if (request.in == Stdio::null || request.out == Stdio::null || request.err == Stdio::null) {
        auto opened = above_std(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (!opened) return tl::unexpected(opened.error());
        null_device = std::move(*opened);
    }
    PipeEnds in, out, err;
    for (auto [mode, ends] :
         {std::pair{request.in, &in}, std::pair{request.out, &out}, std::pair{request.err, &err}}) {
        if (mode != Stdio::pipe) continue;
        auto made = make_pipe();
        if (!made) return tl::unexpected(made.error());
        *ends = std::move(*made);
    }
    auto report = make_pipe();
    if (!report) return tl::unexpected(report.error());

    const int child_in = request.in == Stdio::pipe ? in.read.get() : null_device.get();
    const int child_out = request.out == Stdio::pipe ? out.write.get() : null_device.get();
    const int child_err = request.err == Stdio::pipe ? err.write.get() : null_device.get();

    const ExecPlan plan{path.c_str(),
                        argv.data(),
                        child_in,
                        child_out,
                        child_err,
                        report->write.get(),
                        request.parent_death_signal,
                        ::getpid(),
                        request.parent_death_signal != 0 && request.parent_death_signal != SIGKILL};
    // vfork, not fork: copying the page tables of a process with many
    // threads and frame buffers, and the copy-on-write faults after it, cost
    // the whole process far more than the child's exec.
    const pid_t pid = start_child(&plan);
    if (pid < 0) return tl::unexpected(errno_code(errno));

    Child child;
    child.control_ = std::make_shared<detail::ChildControl>();
    child.control_->pid = pid;
    child.control_->own_group = plan.guarded;
    report->write.reset();
    in.read.reset();
    out.write.reset();
    err.write.reset();

    int failure = 0;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<std::byte*>(&failure);
    while (got < sizeof failure) {
        auto n = read_some(report->read.get(), std::span(bytes + got, sizeof failure - got));
        if (!n || *n == 0) break;
        got += *n;
    }
    if (got == sizeof failure) {
        (void)child.wait();
        return tl::unexpected(errno_code(failure));
    }
    child.in_ = std::move(in.write);
    child.out_ = std::move(out.read);
    child.err_ = std::move(err.read);
    return child;
}

}  // namespace ondrel::process
