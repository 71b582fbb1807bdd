#include "recorder.hpp"

#include <system_error>

#include "ondrel/live/decoder_errors.hpp"

namespace ondrel::live {

struct ErrorDrain::Shared {
    process::FileDescriptor err;
    FirstLineCollector errors;
};

ErrorDrain::ErrorDrain(process::FileDescriptor err) : shared_(std::make_shared<Shared>()) {
    shared_->err = std::move(err);
    try {
        thread_ = std::thread([shared = shared_] {
            std::byte scratch[4096];
            for (;;) {
                auto n = process::read_some(shared->err.get(), scratch);
                if (!n || *n == 0) break;
                shared->errors.feed(std::span(scratch, *n));
            }
            shared->err.reset();
        });
    } catch (const std::system_error&) {
        // Without a reader the pipe is closed: a child that writes errors then
        // ends on a broken pipe instead of blocking.
        shared_->err.reset();
    }
}

ErrorDrain::~ErrorDrain() {
    if (thread_.joinable()) thread_.detach();
}

std::optional<std::string> ErrorDrain::finish() {
    if (thread_.joinable()) thread_.join();
    return shared_->errors.finish();
}

std::optional<std::string> stop_recorder_process(RecorderProcess& recorder) {
    auto& child = recorder.child;
    if (child.stdin_pipe()) {
        constexpr char quit[] = {'q', '\n'};
        (void)process::write_all(child.stdin_pipe().get(), std::as_bytes(std::span(quit)));
        child.stdin_pipe().reset();
    }
    bool exited = false;
    for (int i = 0; i < 20 && !exited; ++i) {
        auto status = child.try_wait();
        exited = status && status->has_value();
        if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!exited) {
        (void)child.kill();
        (void)child.wait();
    }
    return recorder.errors ? recorder.errors->finish() : std::nullopt;
}

}  // namespace ondrel::live
