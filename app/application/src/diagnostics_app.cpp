/*
 * Builds the application, runs its rendering passes and takes it down. On a frame's first pass,
 * update takes in what arrived from outside: the start-up source, camera states, worker events, a
 * dialog's result and dropped files. It then opens a transaction with a draft of the view state,
 * and each pass draws from a borrowed snapshot into that draft and records the actions. A pass the
 * toolkit will discard ends there; otherwise commit_frame makes the draft the real view state and
 * performs the actions. Other threads only ask for a repaint, through the relay and SchedulerSink.
 */
#include "ondrel/application/diagnostics_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "ondrel/application/notices.hpp"
#include "ondrel/application/status_texts.hpp"
#include "ondrel/domain/packet_table_query.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/platform/start_trace.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "path_names.hpp"

namespace ondrel::application {

namespace {

// Guards the order of the frame's steps; no input can reach it.
[[noreturn]] void internal_error(std::string_view message) {
    // The precision bounds the output because a string_view need not end in a null character.
    std::fprintf(stderr, "internal error: %.*s\n", static_cast<int>(message.size()),
                 message.data());
    std::abort();
}

diagnosis::DiagnosisSummary verdict_of(const model::StreamSession& session) {
    diagnosis::DiagnosisSummary summary = diagnosis::diagnose_session(session);
    summary.findings = {};
    return summary;
}

}  // namespace

// The worker's and the wall readers' repaint requests, into the toolkit's
// scheduler. The relay in front of it is detached before the application
// goes, so a thread that outlives the window wakes nothing.
class DiagnosticsApp::SchedulerSink final : public worker::RepaintSink {
  public:
    explicit SchedulerSink(std::shared_ptr<gui::RepaintScheduler> scheduler)
        : scheduler_(std::move(scheduler)) {}
    void request_repaint() override {
        if (scheduler_) scheduler_->request_repaint();
    }

  private:
    // Shared ownership keeps the scheduler alive for as long as this sink may be called.
    std::shared_ptr<gui::RepaintScheduler> scheduler_;
};

void install_app_fonts(gui::Context& ctx) {
    ecomp::install_fonts(ctx);
    ecomp::add_font_catalog(ctx, i18n::product_catalog_tables());
}

// The initializers run in the order the class declares its fields, not in the order written here:
// the sink, the relay built on it, then the worker that is given the relay. Moving those fields in
// the class would hand the worker an unbuilt relay. The services are moved out one by one, and
// camera_monitor is still needed in the body.
DiagnosticsApp::DiagnosticsApp(gui::Context& ctx, std::optional<std::string> startup,
                               MainWindowView main_window, cameras::TextureStore& textures,
                               AppServices services)
    : repaint_sink_(std::make_unique<SchedulerSink>(ctx.repaint_scheduler())),
      repaint_(std::make_shared<worker::RepaintRelay>(repaint_sink_.get())),
      // The handle cannot be assigned later; its thread only waits for work.
      worker(worker::start_worker(
          repaint_, services.jobs ? std::move(*services.jobs) : worker::engine_jobs())),
      pending_dialog(services.file_chooser ? std::move(services.file_chooser)
                                           : dialog::desktop_file_chooser()),
      dialog_waker_(dialog::RepaintWaker::for_scheduler(ctx.repaint_scheduler())),
      main_window_(std::move(main_window)),
      settings_store_(std::move(services.settings_store)),
      notices_(notices_text()) {
    install_app_fonts(ctx);
    platform::trace_start("fonts-installed");

    // Two levels: a failed load sets the warning, while a successful load that holds no settings
    // leaves the defaults without a word.
    if (auto loaded = settings_store_.load()) {
        if (*loaded) settings = std::move(**loaded);
    } else {
        notice = StatusNotice::warning_with("Settings could not be loaded",
                                            settings::display_text(loaded.error()));
    }

    // Must follow the load, since the language code comes from the settings.
    ecomp::set_language(ctx, parse_language_code(settings.language_code));
    platform::trace_start("settings-read");

    session = model::StreamSession::empty();
    // The verdict, the recipes and the packet rows are all derived from the session; code that
    // replaces the session has to derive them again.
    diagnosis = verdict_of(session);
    recipes = exports::build_client_recipes(session);

    // Asks whether there is a start-up source before that value is moved away below. The packet
    // rows come after, because they also need the view's query.
    view = initial_view_state(settings, startup.has_value());
    packet_rows = domain::filter_packet_rows(session.rtp_packets, view.packet_query);

    // Captures the relay and not this object, so a reader thread that calls late still finds a
    // live relay.
    std::function<void()> wall_repaint = [relay = repaint_] { relay->request_repaint(); };
    std::unique_ptr<cameras::CameraMonitor> monitor =
        services.camera_monitor
            ? services.camera_monitor(std::move(wall_repaint))
            : std::make_unique<cameras::LiveCameraMonitor>(std::move(wall_repaint));
    wall.emplace(std::move(monitor), textures);

    startup_path = std::move(startup);
    platform::trace_start("app-created");
}

// Releases the fields by hand because the language would destroy them in reverse order of
// declaration, which would let the worker go before the wall. The sink is declared first and so
// outlives everything released here.
DiagnosticsApp::~DiagnosticsApp() {
    // Nothing reaches the window from here on, whatever thread is still running.
    repaint_->detach();
    session = {};
    diagnosis = {};
    baseline.reset();
    comparison.reset();
    recipes.clear();
    packet_rows.clear();
    settings = {};
    view = {};
    frame.reset();
    // An open chooser is let go before the wall and the worker.
    pending_dialog = dialog::PendingDialog(nullptr);
    wall.reset();
    progress.reset();
    notice.reset();
    worker::drop_worker(worker);
}

void DiagnosticsApp::update(gui::Ui& root) {
    gui::Context& ctx = root.ctx();
    const std::size_t pass = ctx.pass_index();
    // Only on the first pass, since a frame may be drawn again after a discarded pass: a dropped
    // file would be opened twice, and state could change between passes of one frame. Cameras are
    // polled before ended recordings are reported, as the report reads the polled statuses.
    if (pass == 0) {
        run_startup_source();
        wall->poll_cameras();
        report_recordings_ended();
        while (auto event = worker.events.try_recv()) handle_worker_event(std::move(*event));
        if (auto done = dialog::poll_native_dialog(pending_dialog)) {
            handle_dialog_outcome(std::move(*done));
        }
        open_first_dropped_file(ctx);
    }

    // Comes after the intake because the commit replaces the whole view with the draft. If a
    // dropped file cleared show_startup after the draft was made, the commit would set it again.
    FrameTransaction::begin(frame, pass, view);

    std::optional<std::string_view> hovered_file_name;
    // The first file with a path decides, even when its name cannot be shown. Given one without a
    // path, one with an invalid name and one with a valid name, no name is shown.
    for (const gui::DroppedFile& file : ctx.input().hovered_files()) {
        if (!file.path) continue;
        const std::string_view name = last_path_component(*file.path);
        if (!name.empty() && text::is_valid_utf8(name)) hovered_file_name = name;
        break;
    }

    const std::uint64_t live = live_count();
    // A notice takes precedence over job progress and the source title until it is cleared. The
    // text is built in a member because the snapshot only holds a view of it.
    if (notice) {
        status_text_ = notice->detail.empty()
                           ? notice->title
                           : fmt::format("{} \u2014 {}", notice->title, notice->detail);
    } else {
        status_text_ = status_line_text(ctx, session, progress, live);
    }
    live_summary_ = live_summary_text(ctx, session, live);

    // Until the ffmpeg check answers, the wall shows no "not found" notice;
    // the answer asks for the frame that shows it.
    const std::optional<bool> ffmpeg = wall->monitor().ffmpeg_checked();
    // Holds pointers and references into the fields of this object, so none of them may be
    // replaced while the view draws. That is why changes wait as actions.
    const AppSnapshot snapshot{
        .hovered_file_name = hovered_file_name,
        .recipes = recipes,
        .packet_rows = packet_rows,
        .discovered = wall->discovered,
        .status_text = status_text_,
        .live_summary = live_summary_,
        .notices_text = notices_,
        .baseline = baseline ? &*baseline : nullptr,
        .comparison = comparison ? &*comparison : nullptr,
        .progress = progress ? &*progress : nullptr,
        .notice = notice ? &*notice : nullptr,
        .session = session,
        .diagnosis = diagnosis,
        .settings = settings,
        .watch_states = wall->statuses,
        .frame_textures = wall->texture_ids,
        .active_tab = active_tab,
        .probe_running = probe_job.has_value(),
        .export_running = export_job.has_value(),
        .scanning = wall->discovery_running,
        .ffmpeg_available = ffmpeg.value_or(true),
    };

    if (!frame) internal_error("logical frame transaction begins before rendering");
    std::vector<Action> actions;
    // Without a view function nothing is drawn, yet the frame is still committed with an empty
    // action list.
    if (main_window_) actions = main_window_(root, snapshot, frame->draft);
    if (!frame) internal_error("logical frame transaction begins before rendering");
    FrameTransaction::record_actions(frame, pass, std::move(actions));

    // The transaction stays open for the next pass and no action has run, so a click seen in a
    // discarded pass has no effect yet.
    if (ctx.will_discard()) return;
    commit_frame(ctx);
}

void DiagnosticsApp::commit_frame(gui::Context& ctx) {
    if (!frame) internal_error("logical frame has working draft");
    // Moved out and closed before the actions run, so the next frame starts a transaction of its
    // own.
    FrameTransaction done = std::move(*frame);
    frame.reset();
    // Compared before the draft replaces the view; afterwards the old query is gone.
    const bool query_changed = done.draft.packet_query != view.packet_query;
    view = std::move(done.draft);
    if (query_changed) {
        packet_rows = domain::filter_packet_rows(session.rtp_packets, view.packet_query);
        // The selected row may have been filtered out, so the selection is settled against the new
        // rows, which must be computed first.
        view.selected_packet =
            domain::select_visible_row(session.rtp_packets, packet_rows, view.selected_packet);
    }
    // What the actions change (a tab, a dialog, a language) shows in the next
    // frame, which must come without waiting for input.
    if (!done.actions.empty()) ctx.request_repaint();
    // Runs after the view is replaced, because actions such as adding or diagnosing a camera edit
    // the view themselves and the draft would overwrite their changes.
    for (Action& action : done.actions) {
        if (dispatch_action(std::move(action), ctx)) {
            ctx.send_command(gui::CloseWindow{});
            break;
        }
    }
}

void DiagnosticsApp::run_startup_source() {
    // Taking the value out leaves none behind, so later frames return at once.
    std::optional<std::string> source = std::exchange(startup_path, std::nullopt);
    if (!source) return;
    view.show_startup = false;
    // Compared as bytes: "RTSP://" or a leading blank is a file name.
    if (source->size() >= 7 && source->compare(0, 7, "rtsp://") == 0) {
        // The URL goes through the form, so the probe uses the form's other values, and the user
        // sees what is being probed.
        view.probe_url = std::move(*source);
        probe::ProbeConfig config = transaction::build_probe_config(view);
        active_tab = WorkspaceTab::Overview;
        start_probe(std::move(config));
    } else {
        open_capture_file(std::move(*source));
    }
}

// Opens one file per frame: entries without a path are skipped and those after the first usable
// one are ignored.
void DiagnosticsApp::open_first_dropped_file(gui::Context& ctx) {
    for (const gui::DroppedFile& file : ctx.input().dropped_files()) {
        if (!file.path) continue;
        std::string path = *file.path;
        view.show_startup = false;
        open_capture_file(std::move(path));
        return;
    }
}

// Counts only cameras whose status is Live; one in another state, such as still connecting, is
// left out. The wall must exist.
std::uint64_t DiagnosticsApp::live_count() const {
    std::uint64_t count = 0;
    for (const auto& [id, status] : wall->statuses) {
        if (status.status == live::WatchStatus::Live) ++count;
    }
    return count;
}

std::unique_ptr<DiagnosticsApp> create_app(gui::Context& ctx,
                                           std::optional<std::string> startup_path,
                                           MainWindowView main_window,
                                           cameras::TextureStore& textures, AppServices services) {
    // The class can be neither copied nor moved, so the object is built in place on the heap and
    // handed over by pointer.
    return std::make_unique<DiagnosticsApp>(ctx, std::move(startup_path), std::move(main_window),
                                            textures, std::move(services));
}

}  // namespace ondrel::application
