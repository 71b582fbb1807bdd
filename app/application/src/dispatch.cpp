// Performing the actions the views appended, after the frame's commit.
#include <utility>

#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/model/summaries.hpp"

namespace ondrel::application {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool has_session(const model::StreamSession& session) {
    return !std::holds_alternative<model::ProbeSource::Empty>(session.source.value);
}

}  // namespace

bool DiagnosticsApp::dispatch_action(Action action, gui::Context&) {
    return std::visit(
        Overloaded{
            [this](actions::SetTab& a) {
                active_tab = a.tab;
                return false;
            },
            [this](actions::StartProbe& a) {
                view.show_startup = false;
                active_tab = WorkspaceTab::Overview;
                start_probe(std::move(a.config));
                return false;
            },
            [this](actions::StopProbe&) {
                // The probe shows as running until the worker reports its end.
                worker::cancel_job(worker);
                return false;
            },
            [this](actions::LoadExampleTrace&) {
                view.show_startup = false;
                worker::cancel_job(worker);
                probe_job.reset();
                progress.reset();
                ++generation;
                baseline = diagnosis::build_sample_baseline();
                baseline_pinned = false;
                apply_session(diagnosis::build_example_session());
                active_tab = WorkspaceTab::Overview;
                notice = StatusNotice::info(
                    "Example trace loaded",
                    "1080p H.264 diagnostic trace (UDP firewall block & GOP loss cascade).");
                return false;
            },
            [this](actions::OpenCapturePath& a) {
                view.show_startup = false;
                open_capture_file(std::move(a.path));
                return false;
            },
            [this](actions::PinBaseline&) {
                if (!has_session(session)) {
                    notice = StatusNotice::info(
                        "No diagnostic session loaded",
                        "Run a live probe, open a PCAP, or load the example trace first.");
                    return false;
                }
                baseline = session;
                baseline_pinned = true;
                comparison = diagnosis::compare_with_baseline(*baseline, session);
                notice = StatusNotice::success_with("Pinned Baseline A",
                                                    model::display_name(session.source));
                return false;
            },
            [this](actions::ClearBaseline&) {
                baseline.reset();
                baseline_pinned = false;
                comparison.reset();
                return false;
            },
            [this](actions::DismissNotice&) {
                notice.reset();
                return false;
            },
            [](actions::Quit&) { return true; },
            // The dialogs, the live wall, exports, copies and preferences are
            // performed by the dispatcher of the remaining actions, which
            // takes this place.
            [](auto&) { return false; },
        },
        action);
}

}  // namespace ondrel::application
