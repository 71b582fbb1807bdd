// bench-links: platform-dialog test-fake-portal
// A file dialog from request to handled completion with choosers that answer
// at once (in process, and the desktop portal's adapter against the fake
// portal on a private bus), and the UI thread's cost of one poll while a
// dialog stays open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "ondrel/dialog/pending_dialog.hpp"
#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/test_support/fake_portal.hpp"
#include "ondrel/test_support/scripted_chooser.hpp"
#include "ondrel/test_support/thread_count.hpp"

namespace {

using namespace ondrel;

// Request, then poll once per "frame" until the completion is handed over.
void run_dialogs(benchmark::State& state, const std::shared_ptr<platform::FileChooser>& chooser) {
    dialog::PendingDialog slot(chooser);
    const dialog::RepaintWaker waker([] {});
    const std::size_t threads_before = test_support::process_thread_count();
    for (auto _ : state) {
        if (!dialog::request_file_dialog(slot, waker, dialog::Export{exports::ExportKind::Pdf})) {
            state.SkipWithError("slot busy");
            break;
        }
        std::optional<dialog::DialogCompletion> done;
        while (!(done = dialog::poll_native_dialog(slot))) std::this_thread::yield();
        if (!done->path) {
            state.SkipWithError("no path chosen");
            break;
        }
        benchmark::DoNotOptimize(done);
    }
    state.counters["threads_left"] = static_cast<double>(test_support::process_thread_count()) -
                                     static_cast<double>(threads_before);
}

void BM_DialogToCompletion_InProcess(benchmark::State& state) {
    auto chooser = std::make_shared<test_support::ScriptedFileChooser>();
    chooser->answer_at_once("/tmp/report.pdf");
    run_dialogs(state, chooser);
}
BENCHMARK(BM_DialogToCompletion_InProcess);

void BM_DialogToCompletion_Portal(benchmark::State& state) {
    test_support::FakePortalBus bus(
        test_support::FakePortalOptions::answering({"uri:file:///tmp/report%20one.pdf"}));
    run_dialogs(state, std::make_shared<platform::PortalFileChooser>(bus.address()));
}
BENCHMARK(BM_DialogToCompletion_Portal)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's poll of a dialog the user has not closed yet.
void BM_PollWhilePending(benchmark::State& state) {
    test_support::FakePortalBus bus(test_support::FakePortalOptions::answering({"none"}));
    dialog::PendingDialog slot(std::make_shared<platform::PortalFileChooser>(bus.address()));
    const dialog::RepaintWaker waker([] {});
    (void)dialog::request_file_dialog(slot, waker, dialog::OpenCapture{});
    for (auto _ : state) benchmark::DoNotOptimize(dialog::poll_native_dialog(slot));
}
BENCHMARK(BM_PollWhilePending)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
