#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gui::testing {

// Drives a context without any window or GL: scripted input, scripted time.
class Harness {
  public:
    Context ctx;
    double time = 1.0;
    Vec2 screen{800.0F, 600.0F};
    std::vector<Event> pending;
    Modifiers modifiers;  // held through the next frames, as for Ctrl+Z
    ViewportInfo viewport;
    std::vector<DroppedFile> hovered_files;  // dragged over the window until cleared

    FrameOutput frame(const std::function<void(Ui&)>& build) {
        RawInput in;
        in.time = time;
        in.screen_size = screen;
        in.modifiers = modifiers;
        in.viewport = viewport;
        in.hovered_files = hovered_files;
        in.events = std::move(pending);
        pending.clear();
        time += 1.0 / 60.0;
        return ctx.run(std::move(in), build);
    }
    // Runs the same build for a few frames without input, so that widgets
    // settle (hit tests use the previous frame's rectangles).
    void settle(const std::function<void(Ui&)>& build, int frames = 2) {
        for (int i = 0; i < frames; ++i) frame(build);
    }

    // Draws the frames the window would draw on its own, without input: one
    // for every repaint the context asks for at once, up to `limit`. Returns
    // how many it drew; fewer than `limit` means the context went idle.
    int frames_on_own(const std::function<void(Ui&)>& build, int limit = 8) {
        int drawn = 0;
        const auto& scheduler = ctx.repaint_scheduler();
        while (drawn < limit && scheduler->take_if_due(RepaintScheduler::Clock::now())) {
            frame(build);
            ++drawn;
        }
        return drawn;
    }

    void move(Vec2 p) { pending.emplace_back(PointerMovedEvent{p}); }
    void press(Vec2 p, PointerButton b = PointerButton::Primary) {
        pending.emplace_back(PointerButtonEvent{p, b, true, {}});
    }
    void release(Vec2 p, PointerButton b = PointerButton::Primary) {
        pending.emplace_back(PointerButtonEvent{p, b, false, {}});
    }
    void click(Vec2 p) {
        move(p);
        press(p);
        release(p);
    }
    void key(Key k, Modifiers m = {}) {
        pending.emplace_back(KeyEvent{k, true, false, m});
        pending.emplace_back(KeyEvent{k, false, false, m});
    }
    void key_down(Key k, Modifiers m = {}) { pending.emplace_back(KeyEvent{k, true, false, m}); }
    void key_up(Key k, Modifiers m = {}) { pending.emplace_back(KeyEvent{k, false, false, m}); }
    void text(std::string t) { pending.emplace_back(TextEvent{std::move(t)}); }
    void preedit(std::string t) {
        pending.emplace_back(ImeEvent{ImeEvent::Kind::Preedit, std::move(t)});
    }
};

}  // namespace ondrel::gui::testing
