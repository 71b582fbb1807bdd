/*
 * Keeps a table's scroll-follow state in the context's temporary memory and provides the input and
 * range calculations that the row list is built on. State is loaded before the rows are scrolled
 * and stored after, under one id per table. The calculations depend on their arguments alone, but
 * stepping the selection also consumes the key press it acts on.
 */
#include <cmath>
#include <variant>

#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/numeric.hpp"
#include "ondrel/gui/input.hpp"

namespace ondrel::ecomp {

namespace {

// Wheel movements of half a unit or less count as neither up nor down.
constexpr float kWheelThreshold = 0.5F;

template <class Pred>
bool any_wheel(const gui::InputFrame& input, Pred pred) {
    for (const gui::Event& e : input.events()) {
        if (const auto* wheel = std::get_if<gui::WheelEvent>(&e); wheel && pred(wheel->delta.y)) {
            return true;
        }
    }
    return false;
}

}  // namespace

gui::Id row_list_state_id(gui::Id table_id) {
    return table_id.with("auto-follow");
}

std::optional<RowListState> load_row_list_state(const gui::Context& ctx, gui::Id table_id) {
    return ctx.get_temp<RowListState>(row_list_state_id(table_id));
}

void store_row_list_state(gui::Context& ctx, gui::Id table_id, RowListState state) {
    ctx.insert_temp(row_list_state_id(table_id), state);
}

// Used while a table has no rows. It forgets the offset and the bar, and sets the flag to the
// option, so a table with auto-follow is following when its first rows arrive.
void store_auto_follow(gui::Context& ctx, gui::Id table_id, bool auto_follow) {
    store_row_list_state(ctx, table_id, RowListState{0, 0, 0.0F, auto_follow, auto_follow});
}

bool wheel_scrolled_up(const gui::InputFrame& input) {
    return any_wheel(input, [](float dy) { return dy > kWheelThreshold; });
}

bool wheel_scrolled_down(const gui::InputFrame& input) {
    return any_wheel(input, [](float dy) { return dy < -kWheelThreshold; });
}

bool pointer_in_rect(const gui::InputFrame& input, gui::Rect rect) {
    const auto pos = input.pointer_pos();
    return pos && rect.contains(*pos);
}

RowStep step_row_selection(gui::InputFrame& input, std::size_t selected, std::size_t row_count) {
    // With no rows this is 0, so the result is index 0 and the subtraction cannot wrap.
    const std::size_t last = row_count == 0 ? 0 : row_count - 1;
    if (input.consume_key(gui::Modifiers::none(), gui::Key::ArrowDown)) {
        return {true, selected >= last ? last : selected + 1};
    }
    if (input.consume_key(gui::Modifiers::none(), gui::Key::ArrowUp)) {
        // A selection past the end (rows were replaced) still lands on a row.
        return {true, std::min(selected == 0 ? 0 : selected - 1, last)};
    }
    return {};
}

RowRange visible_row_range(float top, float bottom, float pitch, std::size_t row_count) {
    RowRange r;
    // With a pitch of 28 and a viewport from 100 to 400, start is 3 and end is 16, one row more
    // than the rounded-up 15.
    r.start = saturating_cast<std::size_t>(std::floor(top / pitch));
    const std::size_t below = saturating_cast<std::size_t>(std::ceil(bottom / pitch));
    // Adding one to the largest value would wrap to 0, so that value is kept.
    r.end = below == SIZE_MAX ? below : below + 1;
    if (r.end > row_count) {
        // A window past the end is moved up with its size kept: 95 to 106 over 100 rows becomes 89
        // to 100. This also covers a list that has just become shorter.
        const std::size_t n = r.end > r.start ? r.end - r.start : 0;
        r.end = row_count;
        r.start = row_count > n ? row_count - n : 0;
    }
    if (r.start > r.end) r.start = r.end;
    return r;
}

}  // namespace ondrel::ecomp
