/*
 * Keeps an ffmpeg decoder thread for a watched camera and, on request, a second ffmpeg process
 * that records it to a file. The reader thread and the monitor meet in a WatchState guarded by its
 * mutex: the reader puts status and frames there, and the status, frame and snapshot calls take
 * them out. The watcher map and the recorders have no lock, so the calls that use them must come
 * from one thread. A camera must be watched before it can be recorded, and ending the watch ends
 * the recording first.
 */
#include "ondrel/live/monitor.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "ondrel/live/command_lines.hpp"
#include "ondrel/live/decoder_errors.hpp"
#include "ondrel/live/snapshot.hpp"
#include "recorder.hpp"
#include "watch_state.hpp"

namespace ondrel::live {

// What the monitor holds for one camera. The parts that the reader thread uses too are shared
// pointers, so a detached reader keeps them alive after this struct is gone.
struct LiveVideoMonitor::CameraWatcher {
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<WatchState> state;
    std::thread reader;
    // Set as the reader's last act; it tells stop_watching() whether a join would return at once.
    std::shared_ptr<std::atomic<bool>> reader_done;
    std::optional<RecorderProcess> recorder;
};

namespace {

constexpr std::string_view kConnectingText = "Connecting to RTSP stream\u2026";
constexpr std::string_view kNoFfmpegText =
    "FFmpeg not found in PATH \u2014 install ffmpeg for live video preview";
constexpr std::string_view kNotCameraUrlText =
    "Unsupported camera URL \u2014 only rtsp:// and rtsps:// can be watched";

// Blocks until the program has ended. A failed spawn, a failed wait and an unsuccessful exit count
// alike as no ffmpeg.
bool check_ffmpeg() {
    process::SpawnRequest request;
    request.program = "ffmpeg";
    request.args = {"-version"};
    auto child = process::spawn(request);
    if (!child) return false;
    auto status = child->wait();
    return status && status->success();
}

// A recorder that ended by itself leaves its first error line for the tile.
std::optional<std::string> recorder_error_text(const std::optional<std::string>& line) {
    if (!line) return std::nullopt;
    return classify_decoder_error(*line).text;
}

}  // namespace

// Normally returns before the ffmpeg check is done: a thread of its own runs it and answers
// through a shared future, which can be read more than once. That thread captures copies and not
// the monitor itself, so it may outlive it.
LiveVideoMonitor::LiveVideoMonitor(std::function<void()> repaint, MonitorOptions options)
    : repaint_(std::make_shared<const std::function<void()>>(std::move(repaint))),
      options_(options) {
    std::promise<bool> answer;
    ffmpeg_ = answer.get_future().share();
    try {
        // The answer wakes the window, whose frame then shows it.
        ffmpeg_check_ = std::thread(
            [answer = std::move(answer), repaint = repaint_, done = ffmpeg_check_done_]() mutable {
                answer.set_value(check_ffmpeg());
                if (*repaint) (*repaint)();
                // Comes last, after the repaint has returned: the destructor joins once it sees
                // this, and must not end up waiting for the callback.
                done->store(true);
            });
    } catch (const std::system_error&) {
        // No thread to be had: `answer` was not taken; asked here, at once.
        std::promise<bool> now;
        // A fresh promise replaces the first future, and the constructor blocks here until the
        // check has run.
        ffmpeg_ = now.get_future().share();
        now.set_value(check_ffmpeg());
    }
}

LiveVideoMonitor::~LiveVideoMonitor() {
    // Goes first, so that recorders can finish their files and decoders are killed while the
    // watchers still exist.
    stop_all();
    // As with the readers: a check still running, or still calling the
    // repaint, may wait for a lock that the caller holds while it lets the
    // monitor go; it is left to end alone, holding nothing of the monitor.
    if (ffmpeg_check_.joinable()) {
        if (ffmpeg_check_done_->load()) {
            ffmpeg_check_.join();
        } else {
            ffmpeg_check_.detach();
        }
    }
}

std::optional<bool> LiveVideoMonitor::ffmpeg_checked() const {
    // A zero wait only asks whether the answer is there, so a window can call this while drawing;
    // nullopt means the check has not answered yet.
    if (ffmpeg_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    return ffmpeg_.get();
}

void LiveVideoMonitor::repaint() const {
    if (*repaint_) (*repaint_)();
}

void LiveVideoMonitor::start_watching(const std::string& camera_id, const std::string& url,
                                      model::Transport transport) {
    // A camera that is already watched is stopped first, its recording included, so two readers
    // never share one map entry.
    stop_watching(camera_id);
    auto watcher = std::make_unique<CameraWatcher>();
    watcher->stop = std::make_shared<std::atomic<bool>>(false);
    watcher->reader_done = std::make_shared<std::atomic<bool>>(false);
    watcher->state = std::make_shared<WatchState>();
    // Filled in without the lock, since no reader thread exists yet to share the state.
    auto& info = watcher->state->info;
    info.camera_id = camera_id;
    info.status = WatchStatus::Connecting;
    // On these two errors the watcher is still stored, without a thread: the tile can show the
    // reason, and is_watching() stays true until the camera is stopped.
    if (!ffmpeg_available()) {
        info.status = WatchStatus::Error;
        info.status_text = kNoFfmpegText;
    } else if (!is_camera_url(url)) {
        info.status = WatchStatus::Error;
        info.status_text = kNotCameraUrlText;
    } else {
        info.status_text = kConnectingText;
        ReaderContext context{
            url, transport, watcher->stop, watcher->state, repaint_, options_.reconnect_tick};
        try {
            watcher->reader =
                std::thread([context = std::move(context), done = watcher->reader_done,
                             name = reader_thread_name(camera_id)] {
                    // A name the system refuses leaves the thread unnamed, nothing more.
                    (void)pthread_setname_np(pthread_self(), name.c_str());
                    run_live_reader(context);
                    done->store(true);
                });
        } catch (const std::system_error&) {
            // No reader: the camera stays in Connecting until it is stopped.
        }
    }
    watchers_[camera_id] = std::move(watcher);
    repaint();
}

void LiveVideoMonitor::stop_watching(const std::string& camera_id) {
    (void)stop_recording(camera_id);
    // Looked up after the recording has ended, because stop_recording() needs the entry still in
    // the map. An unknown id ends here with nothing done.
    auto found = watchers_.find(camera_id);
    if (found == watchers_.end()) return;
    // Moved out before the erase, so the watcher lives on through the kill and the join below.
    auto watcher = std::move(found->second);
    watchers_.erase(found);
    // Set before the kill. A reader that published its decoder earlier is hit by the kill; one
    // that publishes it later finds the flag set and ends the decoder itself.
    watcher->stop->store(true);
    {
        // The reader would see the flag only after its next frame; a stalled
        // camera could keep its decoder for long, and a window that closes
        // must not leave decoders behind.
        std::lock_guard lock(watcher->state->mutex);
        (void)watcher->state->decoder.kill();
    }
    // Not joinable when no reader was started. Otherwise it must be joined or detached here, as
    // destroying a joinable std::thread terminates the program; a detached reader goes on with its
    // own shared pointers.
    if (watcher->reader.joinable()) {
        if (watcher->reader_done->load()) {
            watcher->reader.join();
        } else {
            watcher->reader.detach();
        }
    }
}

void LiveVideoMonitor::stop_all() {
    // The ids are copied first because stop_watching() erases from the map, which would invalidate
    // the iterator of a loop over it.
    std::vector<std::string> ids;
    ids.reserve(watchers_.size());
    for (const auto& [id, watcher] : watchers_) ids.push_back(id);
    for (const auto& id : ids) stop_watching(id);
}

bool LiveVideoMonitor::is_watching(const std::string& camera_id) const {
    return watchers_.contains(camera_id);
}

// Also the place where a recorder that ended by itself is noticed, reaped and settled. The result
// of that goes into the returned copy and not into the state, so the next call no longer carries
// it.
std::unordered_map<std::string, CameraWatchStatus> LiveVideoMonitor::statuses() {
    std::unordered_map<std::string, CameraWatchStatus> result;
    result.reserve(watchers_.size());
    for (auto& [id, watcher] : watchers_) {
        // The recorder is the UI thread's own; only its effect goes under the lock.
        bool recorder_ended = false;
        std::optional<std::string> recorder_error;
        std::optional<EndedRecording> ended;
        if (watcher->recorder) {
            // Does not block. A recorder still running and a failed query are treated alike: it is
            // kept and asked again at the next call.
            auto status = watcher->recorder->child.try_wait();
            if (status && status->has_value()) {
                recorder_ended = true;
                if (watcher->recorder->errors) {
                    // The child is reaped by now, so the join inside finish() waits just for the
                    // rest of the pipe.
                    recorder_error = recorder_error_text(watcher->recorder->errors->finish());
                }
                ended = settle_recording(*watcher->recorder);
            }
        }
        // Taken before the reset: asked afterwards, a recorder that has just ended would look like
        // none, and the state would go on saying that it records.
        const bool had_recorder = watcher->recorder.has_value();
        if (recorder_ended) watcher->recorder.reset();  // released even if the state is unusable
        std::lock_guard lock(watcher->state->mutex);
        // The camera is then missing from the result although is_watching() still returns true for
        // it.
        if (watcher->state->unusable) continue;
        auto& info = watcher->state->info;
        if (had_recorder) {
            if (recorder_ended) {
                info.recording = false;
                info.recording_error = recorder_error;
            } else {
                // Worked out anew at each call from a steady clock, so changes to the system time
                // do not matter. Whole seconds are cut, not rounded: 59.9 s gives 59.
                info.recording = true;
                info.recording_secs = static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - watcher->recorder->started)
                        .count());
            }
        }
        // Copied while the lock is held; afterwards the caller can read it without one.
        auto& copy = result.emplace(id, info).first->second;
        copy.recording_ended = std::move(ended);
    }
    return result;
}

std::optional<VideoFrame> LiveVideoMonitor::frame_since(const std::string& camera_id,
                                                        std::uint64_t last_seq) const {
    // Starts from an empty buffer each time. A caller that polls often saves the allocation by
    // passing a frame it keeps to copy_frame_since().
    VideoFrame frame;
    if (!copy_frame_since(camera_id, last_seq, frame)) return std::nullopt;
    return frame;
}

bool LiveVideoMonitor::copy_frame_since(const std::string& camera_id, std::uint64_t last_seq,
                                        VideoFrame& out) const {
    const auto found = watchers_.find(camera_id);
    if (found == watchers_.end()) return false;
    auto& state = *found->second->state;
    std::lock_guard lock(state.mutex);
    // With last_seq 7, frame 7 is refused and frame 8 is copied. Just the latest frame is kept, so
    // a slow caller skips some; on false `out` is left untouched.
    if (state.unusable || !state.latest_frame || state.latest_frame->seq <= last_seq) return false;
    const auto& latest = *state.latest_frame;
    // Assigning reuses the buffer that `out` already has, so a caller that passes the same frame
    // again does not allocate for a picture of the same size.
    out.rgb.assign(latest.rgb.begin(), latest.rgb.end());
    out.seq = latest.seq;
    out.width = latest.width;
    out.height = latest.height;
    return true;
}

tl::expected<void, std::string> LiveVideoMonitor::start_recording(
    const std::string& camera_id, const std::string& url, model::Transport transport,
    const std::filesystem::path& output_path) {
    // The checks and the spawn come before an earlier recorder is touched, so a failed start
    // leaves that recording running.
    if (!ffmpeg_available()) {
        return tl::unexpected(
            std::string("FFmpeg is required for local MP4 recording (not found in PATH)."));
    }
    const auto found = watchers_.find(camera_id);
    if (found == watchers_.end()) {
        return tl::unexpected(
            std::string("Start watching this camera stream before recording MP4."));
    }
    if (!is_camera_url(url)) {
        return tl::unexpected(
            std::string("Only rtsp:// and rtsps:// camera streams can be recorded."));
    }
    auto& watcher = *found->second;
    process::SpawnRequest request;
    request.program = "ffmpeg";
    std::filesystem::path file;
    try {
        request.args = recorder_arguments(url, transport, output_path);
        // Made absolute so that the file is still found if the working directory changes, and
        // normalized so that two spellings compare equal below: in /v, both "a.mp4" and "./a.mp4"
        // become "/v/a.mp4".
        file = std::filesystem::absolute(output_path).lexically_normal();
    } catch (const std::filesystem::filesystem_error& error) {
        return tl::unexpected(
            fmt::format("Failed to start ffmpeg recorder: {}", error.code().message()));
    }
    // Needed for the "q" with which stop_recorder_process() asks ffmpeg to finish.
    request.in = process::Stdio::pipe;
    request.err = process::Stdio::pipe;
    // If the program dies, ffmpeg takes SIGTERM as "finish": it still writes
    // the index, without which no player opens the file.
    request.parent_death_signal = SIGTERM;
    auto child = process::spawn(request);
    if (!child) {
        return tl::unexpected(
            fmt::format("Failed to start ffmpeg recorder: {}", child.error().message()));
    }
    RecorderProcess recorder;
    recorder.output_path = display_path(output_path);
    recorder.file = std::move(file);
    // The error pipe is taken out of the child before the child itself is moved on the next line.
    recorder.errors = std::make_unique<ErrorDrain>(std::move(child->stderr_pipe()));
    recorder.child = std::move(*child);
    recorder.started = std::chrono::steady_clock::now();
    if (watcher.recorder) {
        auto previous = std::move(*watcher.recorder);
        watcher.recorder.reset();
        (void)stop_recorder_process(previous);
        // Into the same file, the new recorder owns it now.
        if (previous.file != recorder.file) (void)settle_recording(previous);
    }
    // Runs before the recorder is moved into the watcher, because the lambda still reads its
    // output_path.
    watcher.state->update([&](WatchState& s) {
        s.info.recording = true;
        s.info.recording_secs = 0;
        s.info.recording_path = recorder.output_path;
        s.info.recording_error.reset();
    });
    watcher.recorder = std::move(recorder);
    repaint();
    return {};
}

std::optional<EndedRecording> LiveVideoMonitor::stop_recording(const std::string& camera_id) {
    const auto found = watchers_.find(camera_id);
    if (found == watchers_.end() || !found->second->recorder) return std::nullopt;
    auto& watcher = *found->second;
    // Taken out of the watcher before the wait for its end, which can last a second or more if
    // ffmpeg does not quit.
    auto recorder = std::move(*watcher.recorder);
    watcher.recorder.reset();
    (void)stop_recorder_process(recorder);
    watcher.state->update([](WatchState& s) {
        s.info.recording = false;
        s.info.recording_secs = 0;
    });
    repaint();
    // Comes after the process has ended: a file still being written could look empty and be
    // removed.
    return settle_recording(recorder);
}

tl::expected<std::uint64_t, std::string> LiveVideoMonitor::save_snapshot(
    const std::string& camera_id, const std::filesystem::path& path) {
    const auto found = watchers_.find(camera_id);
    if (found == watchers_.end()) {
        return tl::unexpected(std::string("Camera stream is not active yet."));
    }
    auto& state = *found->second->state;
    // Held until the PNG is written, because `frame` refers to the state's own buffer, which the
    // reader swaps away with the next picture.
    std::lock_guard lock(state.mutex);
    if (state.unusable) return tl::unexpected(std::string("monitor lock poisoned"));
    if (!state.latest_frame) {
        return tl::unexpected(
            std::string("No decoded video frame available yet \u2014 wait for LIVE video."));
    }
    const auto& frame = *state.latest_frame;
    return write_png_snapshot(path, frame.width, frame.height, frame.rgb);
}

}  // namespace ondrel::live
