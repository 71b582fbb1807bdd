// Stands in for ffmpeg. "-version" exits with $STUB_FFMPEG_VERSION_EXIT (0 by
// default), once the file $STUB_FFMPEG_VERSION_GATE exists where that is set.
// Otherwise the path of the URL after "-i" says what to do, one step a
// segment: rtsp://stub/frames=3/err=some%20text/exit=1
//   frames=N   write N raw frames (frame k is filled with bytes k, k+1, k+2)
//   fps=F      pace the frames at F a second (default: as fast as possible)
//   color=RRGGBB  make the frames that follow one solid colour instead
//   err=TEXT   write the percent-decoded TEXT to stderr
//   exit=N     exit with N (default 0 once the steps are done)
//   hang       wait until killed
// A recorder (its arguments hold "-y") writes "recorded" into its "file:"
// output when it reads "q" on stdin, unless the path holds "ignore-q".
// Every run writes its arguments, NUL-separated, to $STUB_FFMPEG_LOG/<pid>.args.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string percent_decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void hang() {
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const char* log = std::getenv("STUB_FFMPEG_LOG")) {
        std::ofstream file(std::string(log) + "/" + std::to_string(getpid()) + ".args");
        for (const auto& arg : args) file << arg << '\0';
    }
    if (args.size() == 1 && args[0] == "-version") {
        if (const char* gate = std::getenv("STUB_FFMPEG_VERSION_GATE")) {
            for (int i = 0; i < 5000 && !std::filesystem::exists(gate); ++i) usleep(2000);
        }
        std::puts("ffmpeg version stub");
        const char* code = std::getenv("STUB_FFMPEG_VERSION_EXIT");
        return code ? std::atoi(code) : 0;
    }
    std::string url;
    bool recorder = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-i" && i + 1 < args.size()) url = args[i + 1];
        if (args[i] == "-y") recorder = true;
    }
    std::vector<std::string> steps;
    const auto host_end = url.find('/', url.find("://") + 3);
    for (std::size_t at = host_end; at != std::string::npos && at < url.size();) {
        const auto next = url.find('/', at + 1);
        steps.push_back(url.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        at = next;
    }

    if (recorder && url.find("ignore-q") != std::string::npos) hang();
    const bool scripted =
        url.find("err=") != std::string::npos || url.find("exit=") != std::string::npos;
    if (recorder && !scripted) {
        char c = 0;
        while (read(0, &c, 1) == 1) {
            if (c != 'q') continue;
            const std::string& out = args.back();
            std::ofstream(out.substr(out.find(':') + 1)) << "recorded";
            return 0;
        }
        return 1;
    }

    double fps = 0;
    std::optional<unsigned long> solid;
    std::vector<char> frame(640 * 360 * 3);
    for (const auto& step : steps) {
        const auto eq = step.find('=');
        const std::string key = step.substr(0, eq);
        const std::string value =
            eq == std::string::npos ? "" : percent_decode(step.substr(eq + 1));
        if (key == "fps") fps = std::stod(value);
        if (key == "color") solid = std::stoul(value, nullptr, 16);
        if (key == "frames") {
            const long count = std::stol(value);
            for (long k = 0; count < 0 || k < count; ++k) {
                for (std::size_t i = 0; i < frame.size(); ++i) {
                    const unsigned shift = 16U - 8U * static_cast<unsigned>(i % 3);
                    frame[i] = solid ? static_cast<char>((*solid >> shift) & 0xFFU)
                                     : static_cast<char>(k + static_cast<long>(i % 3));
                }
                if (!write_all(1, frame.data(), frame.size())) return 1;
                if (fps > 0) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps));
                }
            }
        }
        if (key == "err") write_all(2, value.data(), value.size());
        if (key == "exit") return std::stoi(value);
        if (key == "hang") hang();
    }
    return 0;
}
