#include "font_baker.hpp"

#include <system_error>
#include <utility>

namespace ondrel::gui {

FontBaker::FontBaker(std::shared_ptr<RepaintScheduler> repaint, std::size_t threads)
    : repaint_(std::move(repaint)), threads_(threads) {}

FontBaker::~FontBaker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    // A bake under way gives up at its next glyph.
    stop_.store(true);
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FontBaker::submit(BakeJob job) {
    std::unique_lock lock(mutex_);
    pending_ = std::move(job);
    if (running_) {
        lock.unlock();
        changed_.notify_all();
        return;
    }
    // The thread ends when it runs out of work; a new one takes the next.
    if (thread_.joinable()) thread_.join();
    try {
        thread_ = std::thread([this] { run(); });
        running_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: baked here, at once.
        BakeJob now = std::move(*pending_);
        pending_.reset();
        baking_ = true;
        lock.unlock();
        bake(std::move(now));
    }
}

std::optional<FinishedBake> FontBaker::take_finished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, std::nullopt);
}

bool FontBaker::busy() const {
    std::lock_guard lock(mutex_);
    return pending_.has_value() || baking_;
}

void FontBaker::wait_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pending_ && !baking_; });
}

void FontBaker::run() {
    std::unique_lock lock(mutex_);
    while (!quit_ && pending_) {
        BakeJob job = std::move(*pending_);
        pending_.reset();
        baking_ = true;
        lock.unlock();
        bake(std::move(job));
        lock.lock();
    }
    running_ = false;
}

// Called with the lock released and `baking_` set; clears it.
void FontBaker::bake(BakeJob job) {
    std::optional<AtlasBake> atlas = bake_atlas(job.plan, {&cache_, threads_, &stop_});
    bool delivered = false;
    {
        std::lock_guard lock(mutex_);
        if (atlas && (!finished_ || finished_->generation < job.generation)) {
            finished_ = FinishedBake{std::move(*atlas), job.generation, job.definitions,
                                     std::move(job.extra)};
            delivered = true;
        }
    }
    // Asked for before the bake counts as done, so that whoever waits for it
    // finds the frame that draws it asked for too.
    if (delivered) repaint_->request_repaint();
    {
        std::lock_guard lock(mutex_);
        baking_ = false;
    }
    changed_.notify_all();
}

}  // namespace ondrel::gui
