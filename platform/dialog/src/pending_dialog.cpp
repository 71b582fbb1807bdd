/*
 * Carries one native dialog from request to completion. A request is refused while the slot is
 * taken; otherwise the chooser is started, its task is stored with the purpose, and a frame is
 * asked for. Later polls ask that task for its answer, and the first answer empties the slot.
 */
#include "ondrel/dialog/pending_dialog.hpp"

#include "ondrel/platform/portal_chooser.hpp"

namespace ondrel::dialog {

RepaintWaker RepaintWaker::for_scheduler(const std::shared_ptr<gui::RepaintScheduler>& scheduler) {
    // A weak reference, so a waker still held by a chooser does not keep the scheduler alive; the
    // lock holds it just for the call.
    return RepaintWaker([weak = std::weak_ptr<gui::RepaintScheduler>(scheduler)] {
        if (const auto live = weak.lock()) live->request_repaint();
    });
}

PendingDialog::PendingDialog(std::shared_ptr<platform::FileChooser> chooser,
                             platform::ChooserConfig base)
    : chooser_(std::move(chooser)), base_(std::move(base)) {}

std::shared_ptr<platform::FileChooser> desktop_file_chooser() {
    return std::make_shared<platform::PortalFileChooser>();
}

bool open_file_dialog(PendingDialog& slot, DialogPurpose purpose, const platform::DialogMode& mode,
                      const platform::DialogRequest& request, const RepaintWaker& waker) {
    if (slot.running_) return false;
    // Started before the slot is filled, so an exception here leaves the slot empty.
    platform::DialogTask task = platform::show_native_dialog(*slot.chooser_, slot.base_, mode,
                                                             request, waker.dialog_wake());
    slot.running_.emplace(PendingDialog::Running{std::move(purpose), std::move(task), waker});
    waker.wake();
    return true;
}

bool request_file_dialog(PendingDialog& slot, const RepaintWaker& waker, DialogPurpose purpose,
                         std::optional<std::string_view> suggested_name) {
    if (slot.busy()) return false;
    // The purpose is read here, before the next line moves it away.
    DialogSetup setup = dialog_setup(purpose, suggested_name);
    return open_file_dialog(slot, std::move(purpose), setup.mode, setup.request, waker);
}

std::optional<DialogCompletion> poll_native_dialog(PendingDialog& slot) {
    if (!slot.running_) return std::nullopt;
    std::optional<platform::DialogAnswer> answer = slot.running_->task.poll();
    if (!answer) return std::nullopt;
    // Purpose and path are moved out first, because the reset below destroys the running entry.
    DialogCompletion completion{std::move(slot.running_->purpose), std::move(answer->path),
                                answer->unavailable.has_value()};
    slot.running_.reset();
    return completion;
}

}  // namespace ondrel::dialog
