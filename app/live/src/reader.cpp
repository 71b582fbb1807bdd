/*
 * Keeps one camera's picture going on a thread of its own. run_live_reader() repeats decoder runs
 * with a pause between them; a run starts ffmpeg, reads raw frames of fixed size from its stdout,
 * swaps them into the shared WatchState and calls the repaint. When a run ends, the first line of
 * the decoder's stderr decides whether another one follows. The stop flag is checked between
 * steps, and the kill handle published in the state lets the monitor end a read that is blocked.
 */
#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <limits>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "ondrel/live/command_lines.hpp"
#include "ondrel/live/decoder_errors.hpp"
#include "ondrel/text/readable_number.hpp"
#include "ondrel/text/utf8.hpp"
#include "watch_state.hpp"

namespace ondrel::live {

namespace {

using Clock = std::chrono::steady_clock;

// Stays at the largest value instead of wrapping to 0. For frame_seq a wrap would make
// copy_frame_since() take new frames for old ones.
template <typename T>
T saturating_increment(T value) {
    return value == std::numeric_limits<T>::max() ? value : value + 1;
}

enum class ReadResult { frame, ended };

// Reads one whole frame from stdout while collecting stderr, so that neither
// pipe can fill up and block the decoder.
ReadResult read_frame(int out, int& err, std::vector<std::uint8_t>& frame,
                      FirstLineCollector& errors) {
    std::size_t filled = 0;
    std::byte scratch[4096];
    // A pipe hands a frame over in pieces. If the stream ends in the middle of one, the part
    // already read is dropped.
    while (filled < frame.size()) {
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        // Waits without a time limit, so a stalled camera holds the thread here until the decoder
        // is killed. Once stderr has ended, just the first entry is polled.
        const int ready = ::poll(fds, err >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return ReadResult::ended;
        }
        // Tests for more than POLLIN: a hang-up must reach the read as end of file, or poll would
        // keep returning at once.
        if (err >= 0 && fds[1].revents != 0) {
            auto n = process::read_some(err, scratch);
            if (!n || *n == 0) {
                // `err` is the caller's variable, so the calls for later frames and drain_rest()
                // skip the ended pipe too.
                err = -1;
            } else {
                errors.feed(std::span(scratch, *n));
            }
        }
        if (fds[0].revents != 0) {
            auto n =
                process::read_some(out, std::as_writable_bytes(std::span(frame).subspan(filled)));
            if (!n || *n == 0) return ReadResult::ended;
            filled += *n;
        }
    }
    return ReadResult::frame;
}

// What is left in the error pipe of a decoder that has been reaped; never
// blocks, even if something else still holds the pipe open.
void drain_rest(int err, FirstLineCollector& errors) {
    if (err < 0 || !process::set_nonblocking(err, true)) return;
    std::byte scratch[4096];
    for (;;) {
        // On a nonblocking pipe that is empty but still open the read fails, which ends the loop
        // just as end of file does.
        auto n = process::read_some(err, scratch);
        if (!n || *n == 0) return;
        errors.feed(std::span(scratch, *n));
    }
}

void call(const std::shared_ptr<const std::function<void()>>& repaint) {
    if (repaint && *repaint) (*repaint)();
}

std::string_view transport_label(model::Transport transport) {
    return transport == model::Transport::Udp ? "UDP" : "TCP";
}

enum class RunEnd { retry, finished };

// One decoder run, from its start to the reconnect decision.
RunEnd run_decoder(const ReaderContext& context) {
    auto& state = *context.state;
    process::SpawnRequest request;
    request.program = "ffmpeg";
    request.args = decoder_arguments(context.url, context.transport);
    request.out = process::Stdio::pipe;
    request.err = process::Stdio::pipe;
    auto child = process::spawn(request);
    // A failed spawn is final: `finished` makes run_live_reader() return without a reconnect.
    if (!child) {
        state.update([&](WatchState& s) {
            s.info.status = WatchStatus::Error;
            s.info.status_text = fmt::format("Decoder spawn failed: {}", child.error().message());
        });
        call(context.repaint);
        return RunEnd::finished;
    }
    {
        // Published before the stop flag is read: either the UI thread kills
        // this decoder or this thread sees the flag.
        std::lock_guard lock(state.mutex);
        state.decoder = child->kill_handle();
    }
    // Fewer, larger reads per frame; refused above the system's limit, which is fine.
    (void)::fcntl(child->stdout_pipe().get(), F_SETPIPE_SZ, 1 << 20);

    std::vector<std::uint8_t> frame(kFrameBytes);
    FirstLineCollector errors;
    int err = child->stderr_pipe().get();
    auto window_start = Clock::now();
    std::uint32_t window_count = 0;
    bool had_frame = false;
    const std::string label(transport_label(context.transport));

    while (!context.stop->load() &&
           read_frame(child->stdout_pipe().get(), err, frame, errors) == ReadResult::frame) {
        const float elapsed = std::chrono::duration<float>(Clock::now() - window_start).count();
        ++window_count;
        std::optional<float> measured;
        // The rate is measured over windows of at least one second: 26 frames in 1.04 s give 25.0.
        // Between windows the last value stands, and before the first one the nominal rate is
        // shown.
        if (elapsed >= 1.0f) {
            measured = static_cast<float>(window_count) / elapsed;
            window_start = Clock::now();
            window_count = 0;
        }
        state.update([&](WatchState& s) {
            auto& info = s.info;
            info.frames_total = saturating_increment(info.frames_total);
            info.frame_seq = saturating_increment(info.frame_seq);
            info.status = WatchStatus::Live;
            info.width = kFrameWidth;
            info.height = kFrameHeight;
            if (measured) {
                info.fps = *measured;
            } else if (info.fps == 0.0f) {
                info.fps = static_cast<float>(kFramesPerSecond);
            }
            info.status_text =
                fmt::format("LIVE \u00b7 {}\u00d7{} \u00b7 {} fps \u00b7 {}", kFrameWidth,
                            kFrameHeight, text::format_fixed(info.fps, 1), label);
            if (!s.latest_frame) s.latest_frame.emplace();
            // The state takes the whole buffer and the old frame's buffer
            // becomes the next read's: no copy under the lock.
            if (s.latest_frame->rgb.size() != frame.size()) {
                // Gives the state's buffer the full size before the swap. An empty one would come
                // back as `frame`, and read_frame() would then report a frame without reading a
                // byte.
                s.latest_frame->rgb.assign(frame.size(), 0);
            }
            s.latest_frame->rgb.swap(frame);
            s.latest_frame->seq = info.frame_seq;
            s.latest_frame->width = kFrameWidth;
            s.latest_frame->height = kFrameHeight;
        });
        call(context.repaint);
        had_frame = true;
    }

    (void)child->kill();
    (void)child->wait();
    {
        // The child is reaped, so its handle is withdrawn and stop_watching() finds no ended
        // process to kill.
        std::lock_guard lock(state.mutex);
        state.decoder = {};
    }
    // After a stop the decoder ended by request, so its error output is not turned into a status.
    if (context.stop->load()) return RunEnd::finished;
    drain_rest(err, errors);
    const auto line = errors.finish();
    // Without an error line the status stays as it is until the loop announces the reconnect.
    if (!line) return RunEnd::retry;
    const auto failure = classify_decoder_error(*line);
    state.update([&](WatchState& s) {
        // A failure that is not fatal counts as Reconnecting if this run had shown a picture,
        // otherwise as Error; a retry follows in both cases.
        s.info.status =
            failure.fatal || !had_frame ? WatchStatus::Error : WatchStatus::Reconnecting;
        s.info.status_text = failure.text;
    });
    call(context.repaint);
    return failure.fatal ? RunEnd::finished : RunEnd::retry;
}

}  // namespace

// Linux refuses thread names longer than 15 bytes. The prefix takes 10 and leaves 5 for the id, so
// "camera-1" gives "rtsp-live-camer"; a character of several bytes that does not fit whole is left
// out.
std::string reader_thread_name(std::string_view camera_id) {
    constexpr std::size_t kMaxBytes = 15;
    const std::string full = "rtsp-live-" + std::string(camera_id);
    std::size_t end = 0;
    while (end < full.size()) {
        // The floor of 1 keeps the loop moving if the length comes back as 0.
        const std::size_t length = std::max<std::size_t>(text::utf8_sequence_length(full, end), 1);
        if (end + length > kMaxBytes) break;
        end += length;
    }
    return full.substr(0, end);
}

void run_live_reader(const ReaderContext& context) {
    std::uint32_t attempt = 0;
    while (!context.stop->load()) {
        if (attempt == 0) {
            attempt = 1;  // the first run keeps "Connecting…"
        } else {
            context.state->update([&](WatchState& s) {
                s.info.status = WatchStatus::Reconnecting;
                s.info.attempt = attempt;
                s.info.status_text = fmt::format("Reconnecting (attempt {})\u2026", attempt);
            });
            call(context.repaint);
            // The pause is cut into 15 ticks so that a stop is noticed within one of them; a tick
            // of 200 ms would make 3 s in all.
            for (int tick = 0; tick < 15; ++tick) {
                if (context.stop->load()) return;
                std::this_thread::sleep_for(context.reconnect_tick);
            }
            // Not set back by a good run: the first reconnect shows attempt 1 and the next one 2,
            // for as long as this reader lives.
            attempt = saturating_increment(attempt);
        }
        if (context.stop->load()) return;
        if (run_decoder(context) == RunEnd::finished) return;
    }
}

}  // namespace ondrel::live
