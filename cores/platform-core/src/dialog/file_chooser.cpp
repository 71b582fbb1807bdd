/*
 * Merges a request into the base configuration and carries the dialog's answer from the chooser's
 * side to the owner who polls for it. The two sides share a DialogChannel: answer() stores the
 * first answer, raises the finished flag and calls the wake, and poll() takes the answer once the
 * flag is up. DialogTask holds the channel and the thread, if there is one, and asks for a stop
 * before it joins.
 */
#include "ondrel/platform/file_chooser.hpp"

namespace ondrel::platform {

ChooserConfig configure_chooser(ChooserConfig base, const DialogRequest& request) {
    // Fields set in the request replace those of the base, but filters add up, the base's first.
    if (request.title) base.title = request.title;
    if (request.starting_directory) base.starting_directory = request.starting_directory;
    base.filters.insert(base.filters.end(), request.filters.begin(), request.filters.end());
    if (request.all_files_label) base.all_files_label = request.all_files_label;
    return base;
}

void DialogChannel::answer(DialogAnswer answer) {
    {
        const std::lock_guard lock(mutex_);
        // The first answer wins; a later one is dropped and wakes nobody.
        if (answered_) return;
        answered_ = true;
        answer_ = std::move(answer);
    }
    // Raised only after the answer is stored, so whoever sees the flag finds the answer. The wake
    // runs outside the lock, so it may take the answer itself without a deadlock.
    finished_.store(true, std::memory_order_release);
    if (wake_) wake_();
}

DialogAnswer DialogChannel::take_answer() {
    const std::lock_guard lock(mutex_);
    return std::exchange(answer_, DialogAnswer{});
}

DialogTask& DialogTask::operator=(DialogTask&& other) noexcept {
    if (this != &other) {
        // Must come first: assigning over a std::thread that is still joinable ends the process.
        stop_and_join();
        channel_ = std::move(other.channel_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

DialogTask::~DialogTask() {
    stop_and_join();
}

void DialogTask::stop_and_join() noexcept {
    // Without the request first, the join would last until the user closed the dialog. An empty or
    // moved-from task passes through both tests.
    if (channel_) channel_->request_stop();
    if (thread_.joinable()) thread_.join();
}

DialogTask DialogTask::unavailable(std::string why, DialogWake wake) {
    auto channel = std::make_shared<DialogChannel>(std::move(wake));
    channel->fail(std::move(why));
    return DialogTask(std::move(channel));
}

std::optional<DialogAnswer> DialogTask::poll() {
    if (!channel_ || !channel_->finished()) return std::nullopt;
    // The chooser's thread, if any, answers as its last step; dropping the
    // task joins it without waiting.
    return channel_->take_answer();
}

DialogTask show_native_dialog(FileChooser& chooser, const ChooserConfig& base,
                              const DialogMode& mode, const DialogRequest& request,
                              DialogWake wake) {
    return chooser.show(configure_chooser(base, request), mode, std::move(wake));
}

}  // namespace ondrel::platform
