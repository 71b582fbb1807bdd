#pragma once

// The desktop's file chooser behind an interface: a chooser is shown with a
// configuration and a mode, runs on its own, and hands back one answer (a path
// as bytes, or none) through a DialogTask that the UI thread polls.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ondrel/platform/dialog_request.hpp"

namespace ondrel::platform {

// What the chooser is set up with. The base that every dialog starts from has
// no parent window, no title, no folder and no filters.
struct ChooserConfig {
    std::string parent_window;  // "" for none
    std::optional<std::string> title;
    std::optional<std::string> starting_directory;
    std::vector<FileFilter> filters;
    std::optional<std::string> all_files_label;

    friend bool operator==(const ChooserConfig&, const ChooserConfig&) = default;
};

// The base with the request's fields applied.
[[nodiscard]] ChooserConfig configure_chooser(ChooserConfig base, const DialogRequest& request);

// Called from any thread once the answer is ready.
using DialogWake = std::function<void()>;

// What a finished dialog answered: a path when the user chose a file; when
// no chooser could be shown at all, why not (the user never saw a dialog).
struct DialogAnswer {
    std::optional<std::string> path;
    std::optional<std::string> unavailable;
    friend bool operator==(const DialogAnswer&, const DialogAnswer&) = default;
};

// The answer slot shared by a running chooser and its task. The chooser side
// answers once (later answers are ignored) and watches the stop flag.
class DialogChannel {
  public:
    explicit DialogChannel(DialogWake wake) : wake_(std::move(wake)) {}

    // Stores the answer and wakes the poller; the first answer wins.
    void finish(std::optional<std::string> path) { answer({std::move(path), std::nullopt}); }
    // No chooser could be shown, for the reason given.
    void fail(std::string why) { answer({std::nullopt, std::move(why)}); }
    [[nodiscard]] bool finished() const noexcept {
        return finished_.load(std::memory_order_acquire);
    }
    [[nodiscard]] DialogAnswer take_answer();

    void request_stop() noexcept { stop_.store(true, std::memory_order_release); }
    [[nodiscard]] bool stop_requested() const noexcept {
        return stop_.load(std::memory_order_acquire);
    }

  private:
    void answer(DialogAnswer answer);

    DialogWake wake_;
    std::mutex mutex_;
    DialogAnswer answer_;
    bool answered_ = false;
    std::atomic<bool> finished_{false};
    std::atomic<bool> stop_{false};
};

// The caller's end of one running chooser. Dropping it asks the chooser's
// thread (if any) to stop and joins it.
class DialogTask {
  public:
    DialogTask(std::shared_ptr<DialogChannel> channel, std::thread thread = {})
        : channel_(std::move(channel)), thread_(std::move(thread)) {}
    DialogTask(DialogTask&&) noexcept = default;
    DialogTask& operator=(DialogTask&& other) noexcept;
    DialogTask(const DialogTask&) = delete;
    DialogTask& operator=(const DialogTask&) = delete;
    ~DialogTask();

    // A task that has already answered: no chooser could be shown, for the reason given.
    [[nodiscard]] static DialogTask unavailable(std::string why, DialogWake wake);

    // Nothing while the chooser is open; the answer once, when it has closed.
    // Cheap: one atomic load while pending.
    [[nodiscard]] std::optional<DialogAnswer> poll();

  private:
    void stop_and_join() noexcept;

    std::shared_ptr<DialogChannel> channel_;
    std::thread thread_;
};

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // Shows a chooser for one file; `wake` is called once it has answered.
    [[nodiscard]] virtual DialogTask show(const ChooserConfig& config, const DialogMode& mode,
                                          DialogWake wake) = 0;
};

// Copies the base, applies the request and shows the chooser.
[[nodiscard]] DialogTask show_native_dialog(FileChooser& chooser, const ChooserConfig& base,
                                            const DialogMode& mode, const DialogRequest& request,
                                            DialogWake wake);

}  // namespace ondrel::platform
