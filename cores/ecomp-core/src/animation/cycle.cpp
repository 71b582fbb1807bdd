/*
 * Turns the input clock into a repeating 0-to-1 phase for looping animations. The start time is
 * kept in the context's temporary memory under an id derived from the caller's, so cycles with
 * different ids run independently. An active call keeps the loop going by asking for another
 * repaint; an inactive one erases the start.
 */
#include <chrono>
#include <cmath>

#include "ondrel/ecomp/animation.hpp"

namespace ondrel::ecomp {

gui::Id cycle_state_id(gui::Id caller) {
    return caller.with("ecomp-cycle");
}

double load_cycle_start(gui::Context& ctx, gui::Id caller, double now) {
    const gui::Id id = cycle_state_id(caller);
    return ctx.write_memory([&](gui::Memory& memory) {
        const std::optional<double> stored = memory.get_temp<double>(id);
        // A stored start later than `now` is replaced by `now`, so the elapsed time cannot be
        // negative.
        const double start = stored && *stored <= now ? *stored : now;
        memory.insert_temp(id, start);
        return start;
    });
}

void clear_cycle_state(gui::Context& ctx, gui::Id caller) {
    const gui::Id id = cycle_state_id(caller);
    ctx.write_memory([&](gui::Memory& memory) { memory.remove_temp<double>(id); });
}

float cycle_phase(gui::Context& ctx, gui::Id caller, bool reduced_motion, bool active,
                  float period) {
    if (!active || reduced_motion || !std::isfinite(period) || period <= 0.0F) {
        // Forgetting the start makes the next activation begin at phase 0.
        clear_cycle_state(ctx, caller);
        return 0.0F;
    }
    const double now = ctx.input().time();
    if (!std::isfinite(now)) return 0.0F;
    const double start = load_cycle_start(ctx, caller, now);
    ctx.request_repaint_after(std::chrono::milliseconds(16));
    // With start 10, now 15 and period 2 the remainder is 1, giving phase 0.5.
    double r = std::fmod(now - start, static_cast<double>(period));
    if (r < 0.0) r += period;
    return static_cast<float>(r / period);
}

}  // namespace ondrel::ecomp
