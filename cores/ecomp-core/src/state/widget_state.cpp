/*
 * Keeps small per-widget values in the gui context's temp store and turns raw input into simple
 * answers for widgets. A load and its store meet through the id alone: the hovered and size pairs
 * derive a sub-id from the widget's own, while the temp pairs use the id exactly as given, so
 * callers must keep those distinct. The key helpers consume what they match. The tab helpers
 * return the newly chosen tab without storing it or moving focus, so the caller has to keep the
 * result and call focus_tab.
 */
#include <algorithm>
#include <variant>

#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {

namespace {

enum class TabStep : std::uint8_t { Next, Previous, First, Last };

// Stops at the first key that matches, in table order. If ArrowRight and Home arrive in one frame
// the answer is Next, and Home is left in the input for a later call.
std::optional<TabStep> consume_tab_step(gui::InputFrame& input) {
    constexpr std::pair<gui::Key, TabStep> order[] = {{gui::Key::ArrowRight, TabStep::Next},
                                                      {gui::Key::ArrowLeft, TabStep::Previous},
                                                      {gui::Key::Home, TabStep::First},
                                                      {gui::Key::End, TabStep::Last}};
    for (const auto& [key, step] : order) {
        if (input.consume_key(gui::Modifiers::none(), key)) return step;
    }
    return std::nullopt;
}

template <class T>
std::optional<T> step_in(gui::Context& ctx, std::span<const T> tabs, T current) {
    // This test has to come before the key is consumed, so that an empty tab list leaves the
    // arrows to other widgets. It also keeps n above zero for the remainders below.
    if (tabs.empty()) return std::nullopt;
    const std::optional<TabStep> step = consume_tab_step(ctx.input());
    if (!step) return std::nullopt;
    const std::size_t n = tabs.size();
    // With duplicates the first match counts: in {A, B, A} with A current, Next gives B. When
    // nothing matches, `at` equals n and must not be used.
    const auto found = std::find(tabs.begin(), tabs.end(), current);
    const bool listed = found != tabs.end();
    const auto at = static_cast<std::size_t>(found - tabs.begin());
    switch (*step) {
        case TabStep::Next:
            // An unlisted current tab is treated as if the first one were current, so Next gives
            // index 1, or index 0 when there is a single tab.
            if (!listed) return tabs[n > 1 ? 1 : 0];
            return tabs[(at + 1) % n];
        case TabStep::Previous:
            if (!listed) return tabs[n - 1];
            // Adding n before taking 1 away keeps the unsigned sum from dropping below zero: with
            // n = 3 and at = 0 this gives 2, the last tab.
            return tabs[(at + n - 1) % n];
        case TabStep::First:
            return tabs.front();
        case TabStep::Last:
            return tabs.back();
    }
    return std::nullopt;
}

}  // namespace

bool load_hovered_flag(const gui::Context& ctx, gui::Id card) {
    return ctx.get_temp<bool>(card.with("hovered")).value_or(false);
}

void store_hovered_flag(gui::Context& ctx, gui::Id card, bool hovered) {
    ctx.insert_temp(card.with("hovered"), hovered);
}

std::optional<float> load_split_size(const gui::Context& ctx, gui::Id split) {
    return ctx.get_temp<float>(split.with("size"));
}

void store_split_size(gui::Context& ctx, gui::Id split, float size) {
    ctx.insert_temp(split.with("size"), size);
}

std::optional<float> load_temp_f32(const gui::Context& ctx, gui::Id id) {
    return ctx.get_temp<float>(id);
}

void store_temp_f32(gui::Context& ctx, gui::Id id, float value) {
    ctx.insert_temp(id, value);
}

bool load_temp_flag(const gui::Context& ctx, gui::Id id) {
    return ctx.get_temp<bool>(id).value_or(false);
}

void store_temp_flag(gui::Context& ctx, gui::Id id, bool value) {
    ctx.insert_temp(id, value);
}

// Both counts are discarded, because the call matters only for taking Space and Enter out of the
// input.
void consume_activation_keys(gui::Context& ctx) {
    (void)ctx.input().count_and_consume_key(gui::Modifiers::none(), gui::Key::Space);
    (void)ctx.input().count_and_consume_key(gui::Modifiers::none(), gui::Key::Enter);
}

bool consume_escape(gui::Context& ctx) {
    return ctx.input().consume_key(gui::Modifiers::none(), gui::Key::Escape);
}

// Reports flags, not counts, so a press and a release within one frame set both and their order is
// lost. The position is the frame's pointer position, not that of a button event.
PointerButtons read_pointer_buttons(const gui::Context& ctx) {
    PointerButtons out;
    const gui::InputFrame& input = ctx.input();
    for (const gui::Event& event : input.events()) {
        const auto* b = std::get_if<gui::PointerButtonEvent>(&event);
        if (b == nullptr || b->button != gui::PointerButton::Primary) continue;
        (b->pressed ? out.primary_pressed : out.primary_released) = true;
    }
    out.pos = input.pointer_pos();
    return out;
}

// A state the viewport does not report reads as false.
ViewportMaximized read_viewport_maximized(const gui::Context& ctx) {
    const gui::ViewportInfo& v = ctx.viewport();
    return {v.maximized.value_or(false), v.fullscreen.value_or(false)};
}

std::optional<gui::Id> step_tab_selection(gui::Context& ctx, std::span<const gui::Id> tabs,
                                          gui::Id current) {
    return step_in(ctx, tabs, current);
}

// Works on the values held in `tabs`, not on positions: in {2, 5, 7} with 5 current, Next returns
// 7.
std::optional<std::size_t> step_tab_selection(gui::Context& ctx, std::span<const std::size_t> tabs,
                                              std::size_t current) {
    return step_in(ctx, tabs, current);
}

// An index past the end, or any index into an empty list, leaves the focus where it is.
void focus_tab(gui::Context& ctx, std::span<const gui::Id> tabs, std::size_t index) {
    if (index < tabs.size()) ctx.request_focus(tabs[index]);
}

}  // namespace ondrel::ecomp
