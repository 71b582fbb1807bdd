// A child for the process tests. The first argument picks what it does.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
volatile sig_atomic_t terms = 0;
extern "C" void count_term(int) {
    terms = terms + 1;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    if (mode == "args") {
        for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
        return 0;
    }
    if (mode == "cat") {  // stdin to stdout, then a note on stderr
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(0, buffer, sizeof buffer)) > 0) {
            if (write(1, buffer, static_cast<std::size_t>(n)) != n) return 2;
        }
        std::fputs("done\n", stderr);
        return n == 0 ? 0 : 1;
    }
    if (mode == "fds") {  // the open descriptors, one a line
        DIR* dir = opendir("/proc/self/fd");
        if (!dir) return 1;
        const int own = dirfd(dir);
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
            std::printf("%s\n", entry->d_name);
        }
        closedir(dir);
        return 0;
    }
    if (mode == "signals") {  // the actions of SIGPIPE and SIGUSR1, then the blocked set
        for (int sig : {SIGPIPE, SIGUSR1}) {
            struct sigaction current {};
            sigaction(sig, nullptr, &current);
            std::printf("%s\n", current.sa_handler == SIG_DFL ? "default" : "changed");
        }
        sigset_t blocked;
        sigprocmask(SIG_SETMASK, nullptr, &blocked);
        bool any = false;
        for (int sig = 1; sig < NSIG; ++sig) any = any || sigismember(&blocked, sig) == 1;
        std::printf("%s\n", any ? "blocked" : "unblocked");
        return 0;
    }
    if (mode == "count-term") {  // "ready", then how many SIGTERMs came (to FILE if given)
        struct sigaction action {};
        action.sa_handler = count_term;
        sigaction(SIGTERM, &action, nullptr);
        std::printf("ready\n");
        std::fflush(stdout);
        while (terms == 0) pause();
        // Give later copies of the signal time to arrive.
        for (int i = 0; i < 30; ++i) usleep(10000);
        if (argc > 2) {
            std::FILE* file = std::fopen(argv[2], "w");
            if (file == nullptr) return 1;
            std::fprintf(file, "%d\n", static_cast<int>(terms));
            return std::fclose(file) == 0 ? 0 : 1;
        }
        std::printf("%d\n", static_cast<int>(terms));
        return 0;
    }
    if (mode == "sleep") {
        for (;;) pause();
    }
    return 100;
}
