#pragma once

#include <cstdint>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/memory.hpp"

namespace ondrel::ecomp {

enum class Easing : std::uint8_t { Linear = 0, EaseOutCubic = 1, Smoothstep = 2 };

// The curve at progress `x` (0..1).
[[nodiscard]] float apply_easing(Easing easing, float x);

// One animated value, kept in the context's temporary memory and rewritten on
// every call.
struct TransitionState {
    double start_time = 0.0;  // input time at which the current leg started
    float start_value = 0.0F;
    float target = 0.0F;
    float duration = 0.0F;  // as requested, before proportional scaling
    Easing easing = Easing::Linear;
    bool proportional = false;
    bool operator==(const TransitionState&) const = default;
};

struct TransitionResult {
    bool running = false;
    float value = 0.0F;
    bool operator==(const TransitionResult&) const = default;
};

// Where a widget's transition and cycle records live.
[[nodiscard]] gui::Id transition_state_id(gui::Id caller);
[[nodiscard]] gui::Id cycle_state_id(gui::Id caller);

// Moves the value of `caller` toward `target` over `duration` seconds and asks
// for another frame while it moves. The first call for an id returns the target.
[[nodiscard]] TransitionResult animate_transition(Easing easing, gui::Context& ctx, gui::Id caller,
                                                  bool reduced_motion, bool proportional,
                                                  float duration, float target);

// One step of a transition over memory the caller already holds exclusively;
// `state_id` is the record's own id (see transition_state_id).
[[nodiscard]] TransitionResult update_transition_state(gui::Memory& memory, gui::Id state_id,
                                                       float target, double now, float duration,
                                                       Easing easing, bool proportional,
                                                       bool reduced_motion);

// Phase 0..1 of a loop of `period` seconds that started when it last became
// active; 0 (and forgotten) while inactive.
[[nodiscard]] float cycle_phase(gui::Context& ctx, gui::Id caller, bool reduced_motion, bool active,
                                float period);
// The loop's start: the stored one when not later than `now`, else `now`; the
// choice is stored back.
[[nodiscard]] double load_cycle_start(gui::Context& ctx, gui::Id caller, double now);
void clear_cycle_state(gui::Context& ctx, gui::Id caller);

}  // namespace ondrel::ecomp
