/*
 * Follows the slot through opening, refusal, answer, failure and destruction. A scripted chooser
 * lets most tests decide when the answer comes, and a real repaint scheduler shows whether a frame
 * was asked for. The tests for a portal that stays silent or is absent use the real portal chooser
 * on a fake bus, since they depend on its thread and its error path.
 */
#include "ondrel/dialog/pending_dialog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/test_support/fake_portal.hpp"
#include "ondrel/test_support/scripted_chooser.hpp"

namespace ondrel::dialog {
namespace {

using namespace std::chrono_literals;
using test_support::ScriptedFileChooser;

// Members are initialized in declaration order, so the chooser and the scheduler must stand before
// the slot and the waker built from them.
struct Slot {
    std::shared_ptr<ScriptedFileChooser> chooser = std::make_shared<ScriptedFileChooser>();
    std::shared_ptr<gui::RepaintScheduler> scheduler = std::make_shared<gui::RepaintScheduler>();
    PendingDialog slot{chooser};
    RepaintWaker waker = RepaintWaker::for_scheduler(scheduler);

    // Whether a repaint was asked for since the last look.
    bool repaint_asked() {
        // Read before clearing, so each look reports only requests made since the one before; a
        // second look straight after gives false.
        const bool due = scheduler->deadline().has_value();
        scheduler->clear();
        return due;
    }
};

TEST(PendingDialog, HoldsOneDialogAtATimeAndTakesTheNextAfterTheAnswer) {
    Slot s;
    EXPECT_FALSE(poll_native_dialog(s.slot));
    ASSERT_TRUE(request_file_dialog(s.slot, s.waker, OpenCapture{}));
    EXPECT_TRUE(s.repaint_asked());  // the next frame polls it

    // Export, snapshot and recording while it is open: dropped silently.
    EXPECT_FALSE(request_file_dialog(s.slot, s.waker, Export{exports::ExportKind::Pdf}));
    EXPECT_FALSE(request_file_dialog(s.slot, s.waker, Snapshot{"cam-1"}, "cam-1-snapshot.png"));
    // Calls open_file_dialog directly, so its own check is tested and not the earlier one in
    // request_file_dialog.
    EXPECT_FALSE(
        open_file_dialog(s.slot, Recording{"cam-1"}, platform::SaveFile{"x.mp4"}, {}, s.waker));
    // The three refused requests never reached the chooser.
    EXPECT_EQ(s.chooser->calls().size(), 1U);
    ASSERT_NE(s.slot.purpose(), nullptr);
    EXPECT_EQ(*s.slot.purpose(), DialogPurpose{OpenCapture{}});
    // Polling an unanswered dialog yields nothing and leaves it pending.
    EXPECT_FALSE(poll_native_dialog(s.slot));

    ASSERT_TRUE(s.chooser->answer("/tmp/caps/one.pcap"));
    // The earlier look cleared the request made on opening, so this one comes from the answer.
    EXPECT_TRUE(s.repaint_asked());
    EXPECT_EQ(poll_native_dialog(s.slot),
              (DialogCompletion{OpenCapture{}, std::string("/tmp/caps/one.pcap"), false}));
    EXPECT_FALSE(s.slot.busy());
    // A completion is handed over once; the slot is empty from then on.
    EXPECT_FALSE(poll_native_dialog(s.slot));

    ASSERT_TRUE(request_file_dialog(s.slot, s.waker, Export{exports::ExportKind::Pdf}));
    ASSERT_EQ(s.chooser->calls().size(), 2U);
    EXPECT_EQ(s.chooser->calls()[1].mode,
              platform::DialogMode{platform::SaveFile{"rtsp-diagnosis.pdf"}});
}

// The bytes \xff\xfe are not valid UTF-8, so the first row would fail if the path were converted
// or repaired on the way. A cancelled dialog gives no path, yet is not reported as an unavailable
// chooser.
TEST(PendingDialog, HandsOverPathBytesOrNothingWithThePurpose) {
    const struct {
        DialogPurpose purpose;
        std::optional<std::string> path;
    } cases[] = {
        {Export{exports::ExportKind::AnnexB}, std::string("/tmp/\xff\xfe stream.h265")},
        {Snapshot{"cam-2"}, std::nullopt},  // cancelled
        {Recording{"cam-\xc3\xa9"}, std::string("/tmp/r\xc3\xa9 c.mp4")},
    };
    for (const auto& c : cases) {
        Slot s;
        ASSERT_TRUE(request_file_dialog(s.slot, s.waker, c.purpose));
        ASSERT_TRUE(s.chooser->answer(c.path));
        EXPECT_EQ(poll_native_dialog(s.slot), (DialogCompletion{c.purpose, c.path, false}));
    }
}

TEST(PendingDialog, AnAnswerWhileTheWindowIsIdleAsksForAFrame) {
    Slot s;
    ASSERT_TRUE(request_file_dialog(s.slot, s.waker, OpenCapture{}));
    // Uses up the request made on opening; otherwise the check after the answer would pass without
    // any wake from the chooser.
    ASSERT_TRUE(s.repaint_asked());
    std::thread user([&] { s.chooser->answer("/tmp/late.pcapng"); });
    // Joined before checking, so the answer and its wake are complete and visible to this thread.
    user.join();
    EXPECT_TRUE(s.repaint_asked());
    EXPECT_TRUE(poll_native_dialog(s.slot));
}

// Counts the owners of the shared function: the waker and its copy make 2, and the function
// returned by dialog_wake makes 3.
TEST(RepaintWaker, SharesOneHandleAndDoesNothingOnceTheWindowIsGone) {
    auto scheduler = std::make_shared<gui::RepaintScheduler>();
    const RepaintWaker waker = RepaintWaker::for_scheduler(scheduler);
    const RepaintWaker copy = waker;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(waker.use_count(), 2);
    const platform::DialogWake wake = copy.dialog_wake();
    EXPECT_EQ(waker.use_count(), 3);
    wake();
    EXPECT_TRUE(scheduler->deadline());
    // Drops the last owner, as the waker holds only a weak reference. Both forms of the handle can
    // still be called and find nothing to wake.
    scheduler.reset();
    wake();  // no window: nothing happens
    waker.wake();
}

TEST(PendingDialog, DroppedWithAChooserThatNeverAnswersEndsAtOnce) {
    test_support::FakePortalBus bus(test_support::FakePortalOptions::answering({"none"}));
    // Held by pointer so that the test can choose, and time, the moment of destruction.
    auto slot = std::make_unique<PendingDialog>(
        std::make_shared<platform::PortalFileChooser>(bus.address()));
    const RepaintWaker waker([] {});
    ASSERT_TRUE(request_file_dialog(*slot, waker, Export{exports::ExportKind::Json}));
    const auto called = std::chrono::steady_clock::now() + 10s;
    // Waits until the portal has the call, so the slot is dropped while an answer is outstanding
    // and not before the chooser has got that far.
    while (bus.recorded_calls().empty() && std::chrono::steady_clock::now() < called) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(bus.recorded_calls().size(), 1U);
    EXPECT_FALSE(poll_native_dialog(*slot));
    const auto start = std::chrono::steady_clock::now();
    slot.reset();
    // Destruction must not wait for the answer, which never comes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    // The slot's copy and the one given to the chooser are both released, leaving only the local
    // waker.
    EXPECT_EQ(waker.use_count(), 1);  // the chooser's thread let go of it
}

// Runs two dialogs through the same slot and chooser, so a first failure must neither block the
// second request nor silence its report.
TEST(PendingDialog, AChooserThatCannotBeShownSaysSoEachTimeAndFreesTheSlot) {
    test_support::FakePortalBus bus(test_support::FakePortalOptions::without_portal());
    PendingDialog slot(std::make_shared<platform::PortalFileChooser>(bus.address()));
    const RepaintWaker waker([] {});
    ::testing::internal::CaptureStderr();
    for (const DialogPurpose& purpose :
         {DialogPurpose{OpenCapture{}}, DialogPurpose{Recording{"cam-1"}}}) {
        ASSERT_TRUE(request_file_dialog(slot, waker, purpose));
        std::optional<DialogCompletion> done;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            done = poll_native_dialog(slot);
            if (!done) std::this_thread::sleep_for(2ms);
        }
        // No path and the flag set: this is what tells a chooser that could not be shown from a
        // cancelled dialog.
        EXPECT_EQ(done, (DialogCompletion{purpose, std::nullopt, true}));
        EXPECT_FALSE(slot.busy());
    }
    (void)::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace ondrel::dialog
