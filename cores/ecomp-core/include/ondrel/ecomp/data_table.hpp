#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// A column that wants exactly its width.
struct FixedWidth {
    float width = 0.0F;
};
// A column that wants its minimum and shares the spare width by weight; a
// negative weight counts as none.
struct FlexWidth {
    float weight = 1.0F;
    float min = 0.0F;
};
using ColumnWidth = std::variant<FixedWidth, FlexWidth>;

enum class ColumnAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

enum class SortDirection : std::uint8_t { Ascending = 0, Descending = 1, None = 2 };

// A sort: the column and its direction; `None` means no sort at all.
struct TableSort {
    std::size_t column = 0;
    SortDirection direction = SortDirection::None;
    bool operator==(const TableSort&) const = default;
};

struct ColumnSpec {
    std::string_view title;
    ColumnWidth width;
    bool sortable = false;
    ColumnAlign align = ColumnAlign::Left;
};

// The user's column widths, kept only once a column was dragged.
struct ColumnWidthState {
    std::vector<float> widths;
    float available_width = 0.0F;
};

// What one frame of the table reports back to its caller.
struct TableOutput {
    std::optional<std::size_t> selected_row;
    std::optional<std::size_t> activated_row;
    TableSort sort_request;
    std::size_t first_visible_row = 0;
    std::size_t visible_end = 0;
    bool wants_more_rows = false;
};

inline constexpr float kColumnMinBase = 24.0F;
inline constexpr float kColumnMinDragged = 44.0F;
inline constexpr float kColumnMaxDragged = 960.0F;
// The width reserved at the right for the table's solid scroll bar: bar 8,
// inner margin 3, outer margin 2.
inline constexpr float kTableGutter = 13.0F;

struct DataTable {
    // The column widths for this frame: the user's widths when a drag left
    // some for this column count, else the fresh layout for `content_width`.
    [[nodiscard]] static std::vector<float> resolve_column_widths(
        gui::Context& ctx, gui::Id table_id, std::span<const ColumnSpec> columns,
        float content_width);

    // The header row: titles, sort arrows and clicks, and the resize handles,
    // which may change `widths` for the rows of this same frame.
    static void show_header(gui::Ui& ui, gui::Id table_id, const ThemeTokens& tokens,
                            std::span<const ColumnSpec> columns, std::vector<float>& widths,
                            float table_width, float content_width, float header_height,
                            TableSort sort, TableOutput& output);
};

// The widths the columns get with no user widths: bases of at least 24, the
// spare width shared by flex weight, or everything scaled down to fit.
[[nodiscard]] std::vector<float> fresh_column_layout(std::span<const ColumnSpec> columns,
                                                     float available);

[[nodiscard]] gui::Id column_widths_id(gui::Id table_id);

}  // namespace ondrel::ecomp

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/gui/function_ref.hpp"

namespace ondrel::ecomp {

// Where one column lies in one row.
struct ColumnLayout {
    float x_left = 0.0F;
    float x_right = 0.0F;
    ColumnAlign align = ColumnAlign::Left;
};

// The cell cursor a row callback fills: each cell takes the next column, and
// cells past the last column draw nothing.
class TableRow {
  public:
    TableRow(gui::Ui& ui, std::span<const ColumnLayout> columns, gui::Rect rect,
             const ThemeTokens& tokens)
        : ui_(&ui), columns_(columns), rect_(rect), tokens_(tokens) {}

    void mono_cell(std::string_view text) { paint_text_cell(text, true, tokens_.text); }
    void text_cell(std::string_view text) { paint_text_cell(text, false, tokens_.text); }
    void muted_cell(std::string_view text) { paint_text_cell(text, false, tokens_.text_muted); }
    // A badge cell.
    void custom_cell(std::string_view text, Tone tone);
    // A cell the caller draws; false when no column was left or it is too narrow.
    bool cell(gui::FunctionRef<void(gui::Ui&)> content);
    void paint_text_cell(std::string_view text, bool monospace, gui::Color32 colour);

    [[nodiscard]] std::size_t next_column() const { return next_; }
    [[nodiscard]] gui::Rect rect() const { return rect_; }

  private:
    bool child_cell(gui::FunctionRef<void(gui::Ui&)> content, float content_width);

    gui::Ui* ui_;
    std::span<const ColumnLayout> columns_;
    gui::Rect rect_;
    std::size_t next_ = 0;
    ThemeTokens tokens_;
};

void paint_table_row_background(gui::Ui& ui, gui::Rect rect, std::size_t index,
                                std::size_t row_count, bool selected, bool hovered, bool focused,
                                bool striped, const ThemeTokens& tokens);

}  // namespace ondrel::ecomp

namespace ondrel::ecomp {

// The row list's follow state, rewritten every frame the list is shown.
struct RowListState {
    std::uint64_t row_count = 0;
    std::uint64_t scrollbar_id = 0;  // 0 = none yet
    float offset = 0.0F;
    bool following = false;
    bool auto_follow = false;
    bool operator==(const RowListState&) const = default;
};

[[nodiscard]] gui::Id row_list_state_id(gui::Id table_id);
[[nodiscard]] std::optional<RowListState> load_row_list_state(const gui::Context& ctx,
                                                              gui::Id table_id);
void store_row_list_state(gui::Context& ctx, gui::Id table_id, RowListState state);
// The state of a table without rows: a list that fills again follows when
// `auto_follow` is on.
void store_auto_follow(gui::Context& ctx, gui::Id table_id, bool auto_follow);

// This frame's wheel: a vertical movement toward the top (up) or the bottom
// (down) of more than half a point.
[[nodiscard]] bool wheel_scrolled_up(const gui::InputFrame& input);
[[nodiscard]] bool wheel_scrolled_down(const gui::InputFrame& input);
// The latest pointer position lies in `rect`, edges included.
[[nodiscard]] bool pointer_in_rect(const gui::InputFrame& input, gui::Rect rect);

struct RowStep {
    bool consumed = false;
    std::size_t index = 0;
};
// ArrowDown or ArrowUp without modifiers moves the selection within the rows;
// the key is consumed when one was pressed.
[[nodiscard]] RowStep step_row_selection(gui::InputFrame& input, std::size_t selected,
                                         std::size_t row_count);

struct RowRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const RowRange&) const = default;
};
// The rows a viewport from `top` to `bottom` (content coordinates) touches,
// plus one, kept at its size at the end of the list.
[[nodiscard]] RowRange visible_row_range(float top, float bottom, float pitch,
                                         std::size_t row_count);

}  // namespace ondrel::ecomp

#include <functional>
#include <string>

namespace ondrel::ecomp {

struct DataTableOptions {
    gui::Id id;
    std::span<const ColumnSpec> columns;
    std::optional<float> row_height;
    float max_height = 320.0F;
    TableSort sort;
    std::optional<std::size_t> selected_row;
    std::optional<std::uint64_t> total_rows;
    std::uint64_t load_more_threshold = 120;
    std::function<std::string(std::size_t)> row_label;
    std::string_view empty_title;
    std::string_view empty_message;
    bool striped = true;
    bool auto_follow = false;
    bool scrollbar_gutter = true;
};

using RowPainter = gui::FunctionRef<void(std::size_t, TableRow&)>;

// The framed table: header, separator, then the visible rows or the empty state.
TableOutput show_table_body(const DataTableOptions& options, gui::Ui& ui, std::size_t row_count,
                            RowPainter rows);
// The same table with its frame, a point wider on each side than the body,
// kept inside the width left in `ui` (a card or dialog that clips there).
TableOutput show_table_body_within(const DataTableOptions& options, gui::Ui& ui,
                                   std::size_t row_count, RowPainter rows);

struct RowListOptions {
    gui::Id table_id;
    std::span<const ColumnSpec> columns;
    std::span<const float> widths;
    float row_height = 24.0F;
    float max_height = 320.0F;
    float width = 0.0F;  // the table body's width
    std::size_t row_count = 0;
    std::uint64_t total_rows = 0;  // taken as at least `row_count`
    std::uint64_t load_more_threshold = 120;
    std::optional<std::size_t> selected_row;
    bool striped = true;
    bool auto_follow = false;
    bool scrollbar_gutter = true;
    // Absent: "Row {}" with the index + 1.
    const std::function<std::string(std::size_t)>* row_label = nullptr;
};

// The scrolling rows of a table with rows: only the visible ones are drawn,
// the list follows its end while `auto_follow` allows, and a focused row steps
// the selection with the arrow keys. With `scrollbar_gutter` the Ui's style
// carries the table's bar while the rows are drawn and is put back after.
void row_list(gui::Ui& ui, const ThemeTokens& tokens, const RowListOptions& options,
              RowPainter rows, TableOutput& out);

}  // namespace ondrel::ecomp
