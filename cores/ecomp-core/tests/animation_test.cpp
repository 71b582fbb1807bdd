/*
 * Tests eased transitions and repeating phases, first as calls on a bare memory with explicit
 * times and then through a frame harness. The script table replays a series of calls on one memory
 * per script, so each step depends on the state left by the steps before it. The other tests pin
 * the stored record, the easing curves, the handling of unusable numbers, the requests for new
 * frames, and when a cycle's start time is kept, replaced or dropped.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/animation.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One step of a scripted transition and what it must give.
struct Step {
    // Absolute time, not the time since the previous step. The fields down to `reduced` are
    // inputs; the last two are the expected result.
    double now;
    float target;
    float duration;
    Easing easing;
    bool proportional;
    bool reduced;
    bool running;
    float value;
};

// Steps run in order on a shared memory. Since the first call for an id answers with its target at
// once, most scripts use their first step just to set the starting value.
struct Script {
    const char* name;
    std::vector<Step> steps;
};

constexpr auto L = Easing::Linear;
constexpr auto C = Easing::EaseOutCubic;
constexpr auto S = Easing::Smoothstep;

// Retargeting is the subtle part. A leg from 0 to 1 that is turned round at 10.5 leaves from 0.5.
// With fixed timing the way back takes the full second, giving 0.25 at 11.0 and ending at 11.5.
// With proportional timing half the distance takes half the time, giving 0.25 at 10.75 and ending
// at 11.0.
TEST(Transition, ScriptsSampledAtTheirTimes) {
    // Some expected values by hand. Ease-out cubic at half way is 1 - 0.5^3 = 0.875. Smoothstep at
    // a quarter is 0.0625 * 2.5 = 0.15625, doubled by the target of 2 to 0.3125. The easing change
    // leaves from 0.5 and reaches 0.5 + 0.5 * 0.875 = 0.9375. The proportional leg covers 0.2, so
    // it lasts 0.2 * 0.14 = 0.028 s. Near the end, 0.99999996 as a float is 0.99999994 and still
    // running, while 0.99999998 rounds to 1 and finishes.
    const std::vector<Script> scripts = {
        {"first call is the target at once", {{5.0, 0.7F, 1.0F, L, false, false, false, 0.7F}}},
        {"linear leg, same call continues it",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {10.0, 1.0F, 1.0F, L, false, false, true, 0.0F},
          {10.25, 1.0F, 1.0F, L, false, false, true, 0.25F},
          {10.5, 1.0F, 1.0F, L, false, false, true, 0.5F},
          {11.0, 1.0F, 1.0F, L, false, false, false, 1.0F},
          {12.0, 1.0F, 1.0F, L, false, false, false, 1.0F}}},
        {"ease-out cubic at half way",
         {{0.0, 0.0F, 2.0F, C, false, false, false, 0.0F},
          {1.0, 1.0F, 2.0F, C, false, false, true, 0.0F},
          {2.0, 1.0F, 2.0F, C, false, false, true, 0.875F}}},
        {"smoothstep at a quarter",
         {{0.0, 0.0F, 1.0F, S, false, false, false, 0.0F},
          {0.0, 2.0F, 1.0F, S, false, false, true, 0.0F},
          {0.25, 2.0F, 1.0F, S, false, false, true, 0.3125F}}},
        {"proportional 0.8 to 1.0 over 0.14 s lasts 0.028 s",
         {{0.0, 0.8F, 0.14F, L, true, false, false, 0.8F},
          {1.0, 1.0F, 0.14F, L, true, false, true, 0.8F},
          {1.014, 1.0F, 0.14F, L, true, false, true, 0.9F},
          {1.0279, 1.0F, 0.14F, L, true, false, true, 0.99929F},
          {1.02801, 1.0F, 0.14F, L, true, false, false, 1.0F}}},
        {"retarget mid-way leaves from the value reached",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {10.0, 1.0F, 1.0F, L, false, false, true, 0.0F},
          {10.5, 0.0F, 1.0F, L, false, false, true, 0.5F},
          {11.0, 0.0F, 1.0F, L, false, false, true, 0.25F},
          {11.5, 0.0F, 1.0F, L, false, false, false, 0.0F}}},
        {"retarget with proportional timing takes the shorter way back",
         {{0.0, 0.0F, 1.0F, L, true, false, false, 0.0F},
          {10.0, 1.0F, 1.0F, L, true, false, true, 0.0F},
          {10.5, 0.0F, 1.0F, L, true, false, true, 0.5F},
          {10.75, 0.0F, 1.0F, L, true, false, true, 0.25F},
          {11.0, 0.0F, 1.0F, L, true, false, false, 0.0F}}},
        {"retarget after the old leg ended leaves from its target",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {0.0, 1.0F, 1.0F, L, false, false, true, 0.0F},
          {3.0, 0.0F, 2.0F, L, false, false, true, 1.0F},
          {4.0, 0.0F, 2.0F, L, false, false, true, 0.5F}}},
        {"a change of easing alone retargets from the current value",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {0.0, 1.0F, 1.0F, L, false, false, true, 0.0F},
          {0.5, 1.0F, 1.0F, C, false, false, true, 0.5F},
          {1.0, 1.0F, 1.0F, C, false, false, true, 0.9375F}}},
        {"a leg ends just short of full progress",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {0.0, 1.0F, 1.0F, L, false, false, true, 0.0F},
          {0.99999996, 1.0F, 1.0F, L, false, false, true, 0.99999994F},
          {0.99999998, 1.0F, 1.0F, L, false, false, false, 1.0F}}},
        {"reduced motion snaps",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {1.0, 1.0F, 1.0F, L, false, true, false, 1.0F},
          {1.1, 0.0F, 1.0F, L, false, true, false, 0.0F}}},
        {"duration 0 snaps",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {1.0, 1.0F, 0.0F, L, false, false, false, 1.0F}}},
        {"time going back past the leg's start snaps",
         {{0.0, 0.0F, 1.0F, L, false, false, false, 0.0F},
          {10.0, 1.0F, 1.0F, L, false, false, true, 0.0F},
          {10.5, 1.0F, 1.0F, L, false, false, true, 0.5F},
          {9.0, 1.0F, 1.0F, L, false, false, false, 1.0F},
          {9.5, 1.0F, 1.0F, L, false, false, false, 1.0F}}},
    };
    const gui::Id id = gui::Id::from_text("anim").with("x");
    for (const Script& script : scripts) {
        // A fresh memory per script is what separates them, as they all use the same id.
        gui::Memory memory;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            const Step& s = script.steps[i];
            const TransitionResult r = update_transition_state(
                memory, id, s.target, s.now, s.duration, s.easing, s.proportional, s.reduced);
            const std::string where = std::string(script.name) + ", step " + std::to_string(i);
            EXPECT_EQ(r.running, s.running) << where;
            EXPECT_NEAR(r.value, s.value, 1e-5F) << where;
            if (!r.running) {
                // Values on the way are compared with a tolerance, but a finished leg must give
                // the target bit for bit, without a rounding remainder from the interpolation.
                EXPECT_EQ(r.value, s.target) << where << ": a finished leg is exact";
            }
        }
    }
}

TEST(Transition, StoresTheNewLegAsItsRecord) {
    gui::Memory memory;
    // The function under test uses the id it is given as the key, so the record can be read back
    // below under this same id.
    const gui::Id id = transition_state_id(gui::Id::from_text("button"));
    (void)update_transition_state(memory, id, 0.0F, 0.0, 0.2F, L, true, false);
    EXPECT_EQ(memory.get_temp<TransitionState>(id),
              (TransitionState{0.0, 0.0F, 0.0F, 0.2F, L, true}));
    (void)update_transition_state(memory, id, 1.0F, 3.0, 0.2F, C, true, false);
    EXPECT_EQ(memory.get_temp<TransitionState>(id),
              (TransitionState{3.0, 0.0F, 1.0F, 0.2F, C, true}));
    // Continuing the same leg keeps its start.
    (void)update_transition_state(memory, id, 1.0F, 3.1, 0.2F, C, true, false);
    EXPECT_EQ(memory.get_temp<TransitionState>(id),
              (TransitionState{3.0, 0.0F, 1.0F, 0.2F, C, true}));
    // A new leg overwrites the old record, so the memory holds one entry per id however often the
    // target changes.
    EXPECT_EQ(memory.temp_count(), 1U);
}

TEST(Transition, EasingCurves) {
    struct Case {
        Easing easing;
        float x;
        float q;
    };
    // The ends matter most: a curve that missed 0 or 1 there would make a leg jump as it starts or
    // finishes.
    for (const Case& c : std::vector<Case>{{L, 0.3F, 0.3F},
                                           {C, 0.0F, 0.0F},
                                           {C, 0.5F, 0.875F},
                                           {C, 1.0F, 1.0F},
                                           {S, 0.0F, 0.0F},
                                           {S, 0.25F, 0.15625F},
                                           {S, 0.5F, 0.5F},
                                           {S, 1.0F, 1.0F}}) {
        EXPECT_FLOAT_EQ(apply_easing(c.easing, c.x), c.q)
            << static_cast<int>(c.easing) << " at " << c.x;
    }
}

TEST(Transition, ThroughTheContextSanitisesAndAsksForFrames) {
    gui::testing::Harness h;
    const gui::Id id = gui::Id::from_text("hover");
    std::vector<TransitionResult> got;
    auto step = [&](float duration, float target) {
        // Cleared before every frame, so a deadline found afterwards was asked for by this frame
        // and not left over from an earlier one.
        h.ctx.repaint_scheduler()->clear();
        h.frame([&](gui::Ui& ui) {
            got.push_back(animate_transition(L, ui.ctx(), id, false, false, duration, target));
        });
        return h.ctx.repaint_scheduler()->deadline().has_value();
    };
    // As the first call for this id it also sets 0 as the value from which the next leg leaves.
    step(1.0F, kNaN);  // a target that is not a number reads as 0
    EXPECT_EQ(got.back(), (TransitionResult{false, 0.0F}));
    EXPECT_TRUE(step(1.0F, 1.0F));
    EXPECT_TRUE(got.back().running);
    EXPECT_TRUE(step(1.0F, 1.0F));
    // One frame into a leg of one second the value is 1/60, which relies on the harness moving its
    // clock by 1/60 s per frame.
    EXPECT_NEAR(got.back().value, 1.0F / 60.0F, 1e-4F);
    step(-kInf, 0.0F);  // a duration that is not usable snaps
    EXPECT_EQ(got.back(), (TransitionResult{false, 0.0F}));
    // Here the target differs from the value held, so the result shows that an unusable duration
    // jumps to the new target and does not freeze the old value.
    step(kNaN, 1.0F);
    EXPECT_EQ(got.back(), (TransitionResult{false, 1.0F}));
}

// The phase is the time since activation divided by the period, with whole turns dropped. The
// clock is set by hand before each frame, so the results do not depend on the harness's own step.
TEST(Cycle, PhaseRunsFromActivationAndRestartsAtZero) {
    gui::testing::Harness h;
    const gui::Id id = gui::Id::from_text("busy");
    std::vector<float> phases;
    auto frame = [&](bool active, float period) {
        h.frame([&](gui::Ui& ui) {
            phases.push_back(cycle_phase(ui.ctx(), id, false, active, period));
        });
    };
    h.time = 10.0;
    frame(true, 1.2F);
    EXPECT_TRUE(h.ctx.repaint_scheduler()->deadline().has_value());
    h.time = 10.3;
    frame(true, 1.2F);
    h.time = 11.5;
    frame(true, 1.2F);  // wraps past one period
    // Going inactive must also forget the start. If 10.0 were kept, the frame at 12.5 would give
    // 2.5 / 1.2, a phase of about 0.083, and not 0.
    h.time = 12.0;
    frame(false, 1.2F);
    h.time = 12.5;
    frame(true, 1.2F);  // begins again
    h.time = 12.77;
    frame(true, 1.35F);
    // In order: activation; 0.3 / 1.2; 1.5 / 1.2 = 1.25, wrapped to 0.25; inactive; active again;
    // and 0.27 / 1.35 = 0.2, where the new period is measured from the start already stored.
    const std::vector<float> want = {0.0F, 0.25F, 0.25F, 0.0F, 0.0F, 0.2F};
    // Fatal on a mismatch, because the loop below indexes both lists by the expected length.
    ASSERT_EQ(phases.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(phases[i], want[i], 1e-5F) << i;
}

TEST(Cycle, UnusablePeriodsOrReducedMotionGiveZeroAndForgetTheStart) {
    struct Case {
        const char* name;
        float period;
        bool reduced;
    };
    for (const Case& c : std::vector<Case>{{"zero", 0.0F, false},
                                           {"negative", -1.0F, false},
                                           {"infinite", kInf, false},
                                           {"not a number", kNaN, false},
                                           {"reduced motion", 1.2F, true}}) {
        gui::testing::Harness h;
        const gui::Id id = gui::Id::from_text("sheen");
        h.time = 4.0;
        h.frame([&](gui::Ui& ui) { (void)cycle_phase(ui.ctx(), id, false, true, 1.0F); });
        // Proves that the usable first frame did store a start. Without this, the final check that
        // it is gone would pass even if nothing had ever been written.
        ASSERT_TRUE(h.ctx.get_temp<double>(cycle_state_id(id)).has_value()) << c.name;
        h.time = 4.5;
        // Starts at a value no phase can have, so a 0 below must come from the call.
        float phase = -1.0F;
        h.frame([&](gui::Ui& ui) { phase = cycle_phase(ui.ctx(), id, c.reduced, true, c.period); });
        EXPECT_EQ(phase, 0.0F) << c.name;
        EXPECT_FALSE(h.ctx.get_temp<double>(cycle_state_id(id)).has_value()) << c.name;
    }
}

// A start later than now, as after the clock has been set back, would give a negative elapsed
// time: 20 - 50 = -30. It is replaced by now and written back. The last call, at 25, still answers
// 20, which shows that the stored value is used.
TEST(Cycle, StartInTheFutureIsReplacedByNow) {
    gui::testing::Harness h;
    const gui::Id id = gui::Id::from_text("loop");
    h.ctx.insert_temp(cycle_state_id(id), 50.0);
    EXPECT_EQ(load_cycle_start(h.ctx, id, 20.0), 20.0);
    EXPECT_EQ(h.ctx.get_temp<double>(cycle_state_id(id)), std::optional<double>(20.0));
    EXPECT_EQ(load_cycle_start(h.ctx, id, 25.0), 20.0);
}

}  // namespace
}  // namespace ondrel::ecomp
