#pragma once

// A private D-Bus session bus per test, with the fake desktop portal
// (fake_portal.py, Python with Gio) on it. Nothing here touches the user's
// bus: clients are handed address() explicitly.

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/process/child.hpp"

namespace ondrel::test_support {

struct FakePortalOptions {
    bool start_portal = true;
    // Chooser answers in call order, the last repeats ("uri:URI", "cancel", ...).
    std::vector<std::string> answers;
    // GVariant text of the color-scheme setting, e.g. "uint32 2"; none: not found.
    std::optional<std::string> color_scheme;
    // GVariant texts sent as SettingChanged, one per emit_theme_change().
    std::vector<std::string> theme_changes;

    static FakePortalOptions answering(std::vector<std::string> answers) {
        FakePortalOptions options;
        options.answers = std::move(answers);
        return options;
    }
    static FakePortalOptions with_theme(std::optional<std::string> color_scheme,
                                        std::vector<std::string> changes = {}) {
        FakePortalOptions options;
        options.color_scheme = std::move(color_scheme);
        options.theme_changes = std::move(changes);
        return options;
    }
    static FakePortalOptions without_portal() {
        FakePortalOptions options;
        options.start_portal = false;
        return options;
    }
};

// A local path as a portal hands it over: a file URI with every byte but the
// unreserved ones and "/" percent-encoded, for scripted answers ("uri:" + it).
inline std::string file_uri(const std::filesystem::path& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view("/-._~").find(c) != std::string_view::npos;
        if (plain) {
            uri.push_back(c);
        } else {
            uri += {'%', hex[byte >> 4U], hex[byte & 15U]};
        }
    }
    return uri;
}

class FakePortalBus {
  public:
    explicit FakePortalBus(const FakePortalOptions& options = {}) {
        char pattern[] = "/tmp/ondrel-bus-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        const std::string socket = (dir_ / "bus").string();
        // No service directories: nothing on this bus is ever started for us.
        std::ofstream(dir_ / "bus.conf")
            << "<busconfig><type>session</type><listen>unix:path=" << socket
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        daemon_ = start(
            {"dbus-daemon",
             {"--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--print-address=1"}});
        address_ = read_line(daemon_);
        if (address_.empty()) throw std::runtime_error("dbus-daemon printed no address");
        if (!options.start_portal) return;

        std::vector<std::string> args = {ONDREL_FAKE_PORTAL_SCRIPT, "--address", address_,
                                         "--record", record_path().string()};
        for (const std::string& answer : options.answers) args.push_back("--answer=" + answer);
        if (options.color_scheme) args.push_back("--color-scheme=" + *options.color_scheme);
        for (const std::string& change : options.theme_changes) {
            args.push_back("--theme-change=" + change);
        }
        portal_ = start({"/usr/bin/python3", std::move(args)});
        if (read_line(portal_) != "ready") throw std::runtime_error("fake portal did not start");
    }

    ~FakePortalBus() {
        (void)portal_.kill();
        (void)portal_.wait();
        (void)daemon_.kill();
        (void)daemon_.wait();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    FakePortalBus(const FakePortalBus&) = delete;
    FakePortalBus& operator=(const FakePortalBus&) = delete;

    [[nodiscard]] const std::string& address() const { return address_; }

    // One JSON line per chooser call, keys sorted: method, options, parent, title.
    [[nodiscard]] std::vector<std::string> recorded_calls() const {
        std::vector<std::string> lines;
        std::ifstream in(record_path());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Emits the next scripted SettingChanged.
    void emit_theme_change() const { ::kill(portal_.pid(), SIGUSR1); }

  private:
    struct Start {
        std::string program;
        std::vector<std::string> args;
    };

    static process::Child start(Start what) {
        auto child = process::spawn({.program = std::move(what.program),
                                     .args = std::move(what.args),
                                     .out = process::Stdio::pipe,
                                     .parent_death_signal = 0});
        if (!child) throw std::runtime_error("cannot start " + child.error().message());
        return std::move(*child);
    }

    // The first line the child prints, waiting up to 10 s.
    static std::string read_line(process::Child& child) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{child.stdout_pipe().get(), POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            std::byte buffer[1];
            auto got = process::read_some(child.stdout_pipe().get(), std::span(buffer));
            if (!got || *got == 0) break;
            const char c = static_cast<char>(buffer[0]);
            if (c == '\n') return line;
            line.push_back(c);
        }
        return line;
    }

    [[nodiscard]] std::filesystem::path record_path() const { return dir_ / "calls.jsonl"; }

    std::filesystem::path dir_;
    std::string address_;
    process::Child daemon_;
    process::Child portal_;
};

}  // namespace ondrel::test_support
