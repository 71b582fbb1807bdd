/*
 * Eases a float towards a target over time, keeping one leg (start time, start value, target and
 * timing) per id in the gui memory. animate_transition replaces unusable inputs, runs
 * update_transition_state inside write_memory and asks for a repaint while the leg is running. The
 * value is worked out from the clock and not from the last value shown, so skipped frames do not
 * slow a fade.
 */
#include <algorithm>
#include <cmath>

#include "ondrel/ecomp/animation.hpp"

namespace ondrel::ecomp {

namespace {

// The largest double that still rounds to a float below 1: past it the leg is
// as good as done and must not keep asking for frames.
constexpr double kLegDone = 0.9999999701976776;

// A proportional leg gets time by its distance, capped at the full duration: 0.1 s from 0.5 to 1
// takes 0.05 s, from 0 to 3 still 0.1 s.
float effective_duration(float duration, bool proportional, float from, float to) {
    return proportional ? duration * std::min(std::fabs(to - from), 1.0F) : duration;
}

float ease_between(float from, float to, Easing easing, double x) {
    const float q = apply_easing(easing, static_cast<float>(x));
    return from * (1.0F - q) + to * q;
}

}  // namespace

float apply_easing(Easing easing, float x) {
    switch (easing) {
        case Easing::Linear:
            return x;
        case Easing::EaseOutCubic: {
            const float r = 1.0F - x;
            return 1.0F - r * r * r;
        }
        case Easing::Smoothstep:
            return x * x * (3.0F - 2.0F * x);
    }
    return x;
}

gui::Id transition_state_id(gui::Id caller) {
    return caller.with("ecomp-transition");
}

TransitionResult update_transition_state(gui::Memory& memory, gui::Id state_id, float target,
                                         double now, float duration, Easing easing,
                                         bool proportional, bool reduced_motion) {
    // An id with no stored leg starts at rest on its target, so a widget's first call does not
    // animate.
    const TransitionState old = memory.get_temp<TransitionState>(state_id).value_or(
        TransitionState{now, target, target, duration, easing, proportional});

    float from = target;
    double start = now;
    if (duration == 0.0F || reduced_motion || old.start_time > now) {
        // Snap: also when time ran backwards past the leg's start.
    } else if (target == old.target && duration == old.duration && easing == old.easing &&
               proportional == old.proportional) {
        from = old.start_value;
        start = old.start_time;
    } else {
        // A new target: the new leg leaves from wherever the old one is now.
        const float old_span =
            effective_duration(old.duration, old.proportional, old.start_value, old.target);
        // Stands when the old leg is over or had no length; the test below also keeps a zero span
        // out of the division. With a proportional EaseOutCubic of 0.1 s, turning back halfway
        // from 0 to 1 leaves from 0.875 and takes 0.0875 s.
        from = old.target;
        if (old.start_value != old.target && old_span != 0.0F) {
            const double x = std::clamp((now - old.start_time) / old_span, 0.0, 1.0);
            if (x < kLegDone) from = ease_between(old.start_value, old.target, old.easing, x);
        }
    }

    TransitionResult result{false, target};
    const float span = effective_duration(duration, proportional, from, target);
    if (from != target && span != 0.0F) {
        const double x = std::clamp((now - start) / span, 0.0, 1.0);
        if (x < kLegDone) result = {true, ease_between(from, target, easing, x)};
    }
    // Stored after a snap too, with from equal to target, so the next change leaves from the value
    // just shown.
    memory.insert_temp(state_id,
                       TransitionState{start, from, target, duration, easing, proportional});
    return result;
}

TransitionResult animate_transition(Easing easing, gui::Context& ctx, gui::Id caller,
                                    bool reduced_motion, bool proportional, float duration,
                                    float target) {
    // A NaN target would never equal the stored one, so each call would start a new leg.
    if (!std::isfinite(target)) target = 0.0F;
    if (!std::isfinite(duration) || duration < 0.0F) duration = 0.0F;
    double now = ctx.input().time();
    if (!std::isfinite(now)) now = 0.0;
    const TransitionResult result = ctx.write_memory([&](gui::Memory& memory) {
        return update_transition_state(memory, transition_state_id(caller), target, now, duration,
                                       easing, proportional, reduced_motion);
    });
    if (result.running) ctx.request_repaint();
    return result;
}

}  // namespace ondrel::ecomp
