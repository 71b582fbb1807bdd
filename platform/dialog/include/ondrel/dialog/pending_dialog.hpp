#pragma once

// The one native file dialog the window may have open: started from the UI
// thread, answered by the desktop's chooser on its own, and taken in by a
// poll once per frame.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/dialog/dialog_purpose.hpp"
#include "ondrel/gui/repaint.hpp"
#include "ondrel/platform/file_chooser.hpp"

namespace ondrel::dialog {

// A shared handle on the window's repaint request. Copies share it; waking
// is safe from any thread.
class RepaintWaker {
  public:
    explicit RepaintWaker(std::function<void()> wake)
        : wake_(std::make_shared<const std::function<void()>>(std::move(wake))) {}

    // Wakes the toolkit's scheduler while it exists; nothing once the window
    // (and with it the scheduler) is gone.
    [[nodiscard]] static RepaintWaker for_scheduler(
        const std::shared_ptr<gui::RepaintScheduler>& scheduler);

    void wake() const {
        if (*wake_) (*wake_)();
    }
    // The same handle in the form a chooser calls.
    [[nodiscard]] platform::DialogWake dialog_wake() const {
        return [wake = wake_] {
            if (*wake) (*wake)();
        };
    }
    [[nodiscard]] long use_count() const { return wake_.use_count(); }

  private:
    std::shared_ptr<const std::function<void()>> wake_;
};

// What a closed dialog hands to the application: the purpose and, when the
// user chose a file, its path as bytes; or that no chooser could be shown.
struct DialogCompletion {
    DialogPurpose purpose;
    std::optional<std::string> path;
    bool chooser_unavailable = false;
    friend bool operator==(const DialogCompletion&, const DialogCompletion&) = default;
};

// The slot: empty, or the purpose, the running chooser and its waker.
class PendingDialog {
  public:
    // Dialogs are shown by `chooser`, each set up from `base`.
    explicit PendingDialog(std::shared_ptr<platform::FileChooser> chooser,
                           platform::ChooserConfig base = {});
    PendingDialog(PendingDialog&&) noexcept = default;
    PendingDialog& operator=(PendingDialog&&) noexcept = default;
    // Dropping a pending dialog stops its chooser's thread promptly.
    ~PendingDialog() = default;

    [[nodiscard]] bool busy() const { return running_.has_value(); }
    // The purpose of the pending dialog, if any.
    [[nodiscard]] const DialogPurpose* purpose() const {
        return running_ ? &running_->purpose : nullptr;
    }

  private:
    friend bool open_file_dialog(PendingDialog&, DialogPurpose, const platform::DialogMode&,
                                 const platform::DialogRequest&, const RepaintWaker&);
    friend std::optional<DialogCompletion> poll_native_dialog(PendingDialog&);

    struct Running {
        DialogPurpose purpose;
        platform::DialogTask task;
        RepaintWaker waker;
    };

    std::shared_ptr<platform::FileChooser> chooser_;
    platform::ChooserConfig base_;
    std::optional<Running> running_;
};

// The desktop portal's chooser on the session bus.
[[nodiscard]] std::shared_ptr<platform::FileChooser> desktop_file_chooser();

// Starts a dialog unless one is pending (then returns false and changes
// nothing). Asks for a repaint at once, so the next frame polls it.
bool open_file_dialog(PendingDialog& slot, DialogPurpose purpose, const platform::DialogMode& mode,
                      const platform::DialogRequest& request, const RepaintWaker& waker);

// The purpose's set-up, then open_file_dialog; a request while a dialog is
// pending is dropped without a word.
bool request_file_dialog(PendingDialog& slot, const RepaintWaker& waker, DialogPurpose purpose,
                         std::optional<std::string_view> suggested_name = std::nullopt);

// Once per frame, on the UI thread: the completion when the dialog has
// closed (the slot is empty again), else nothing.
[[nodiscard]] std::optional<DialogCompletion> poll_native_dialog(PendingDialog& slot);

}  // namespace ondrel::dialog
