#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/style.hpp"

namespace ondrel::gui {

// How much of a disabled region's painting shows through.
inline constexpr float kDisabledOpacity = 0.5F;

enum class Direction : std::uint8_t { TopDown, BottomUp, LeftToRight, RightToLeft };

struct Layout {
    Direction direction = Direction::TopDown;
    Align cross_align = Align::Min;
    bool cross_justify = false;

    [[nodiscard]] static constexpr Layout top_down(Align cross = Align::Min) {
        return {Direction::TopDown, cross};
    }
    [[nodiscard]] static constexpr Layout left_to_right(Align cross = Align::Center) {
        return {Direction::LeftToRight, cross};
    }
    [[nodiscard]] static constexpr Layout right_to_left(Align cross = Align::Center) {
        return {Direction::RightToLeft, cross};
    }
    [[nodiscard]] constexpr bool is_horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
};

enum class UiKind : std::uint8_t { Root, Generic, Area, Popup, Menu, Tooltip, ScrollArea, Frame };

// One level of the chain of enclosing Uis, with the tags that callers attach.
struct UiStackEntry {
    Id id;
    UiKind kind = UiKind::Generic;
    Rect max_rect;
    const UiStackEntry* parent = nullptr;
    std::vector<std::pair<std::string, std::any>> tags;

    // This level's own tag.
    [[nodiscard]] const std::any* tag(std::string_view key) const;
};

struct UiBuilder {
    std::optional<Id> id_salt;
    std::optional<Rect> max_rect;
    std::optional<Layout> layout;
    std::optional<Rect> clip_rect;  // intersected with the parent's
    bool disabled = false;
    UiKind kind = UiKind::Generic;
    std::vector<std::pair<std::string, std::any>> tags;
    std::optional<LayerId> layer;
};

struct PanelFrame {
    Id id;
    float height = 0.0F;
    Color32 fill;
    Margin inner_margin;
    CornerRadius corner_radius;
    Layout layout = Layout::left_to_right(Align::Center);
};

struct TextEditOptions {
    std::string_view hint;
    std::string_view label;  // accessible name; the hint when empty
    bool password = false;
    // A secret even while shown: the editor's retained state is wiped when it
    // lets go, as for a password.
    bool secret = false;
    float desired_width = 200.0F;
    std::optional<FontId> font;
    std::optional<Color32> text_color;
    std::optional<Color32> hint_color;
    Vec2 margin{4.0F, 2.0F};
    bool frame = true;
    bool interactive = true;
    bool invalid = false;
    std::string_view description;
};

// A region of the screen that lays widgets out and hands back their responses.
class Ui {
  public:
    Ui(Context& ctx, LayerId layer, Id id, Rect max_rect, Rect clip, Layout layout, UiKind kind,
       const UiStackEntry* parent, std::shared_ptr<const Style> style, bool enabled);
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;
    Ui(Ui&&) = default;

    [[nodiscard]] Context& ctx() const { return *ctx_; }
    [[nodiscard]] Id id() const { return stack_.id; }
    [[nodiscard]] LayerId layer() const { return layer_; }
    [[nodiscard]] Painter painter() const;
    // The painter a widget draws itself with: faded while the Ui is disabled.
    [[nodiscard]] Painter widget_painter() const;
    [[nodiscard]] const UiStackEntry& stack() const { return stack_; }
    [[nodiscard]] UiStackEntry& stack_mut() { return stack_; }

    [[nodiscard]] const Style& style() const { return *style_; }
    [[nodiscard]] const std::shared_ptr<const Style>& style_ptr() const { return style_; }
    void set_style(std::shared_ptr<const Style> style);
    [[nodiscard]] Vec2 item_spacing() const { return item_spacing_; }
    void set_item_spacing(Vec2 spacing) { item_spacing_ = spacing; }

    [[nodiscard]] Rect max_rect() const { return stack_.max_rect; }
    [[nodiscard]] Rect min_rect() const { return min_rect_; }
    [[nodiscard]] Rect clip_rect() const { return clip_; }
    void set_clip_rect(Rect clip) { clip_ = clip; }
    [[nodiscard]] Layout layout() const { return layout_; }
    [[nodiscard]] Vec2 cursor() const { return cursor_; }
    [[nodiscard]] Vec2 available_size() const;
    [[nodiscard]] float available_width() const { return available_size().x; }
    [[nodiscard]] bool is_enabled() const { return enabled_; }
    // Disabling cannot be undone within the Ui: children inherit it.
    void disable() { enabled_ = false; }
    [[nodiscard]] bool is_rect_visible(Rect r) const { return clip_.intersects(r); }

    [[nodiscard]] Id next_auto_id();
    // The id next_auto_id will hand out, without taking it.
    [[nodiscard]] Id peek_auto_id() const { return stack_.id.with(auto_id_counter_); }
    void skip_auto_ids(std::uint64_t count) { auto_id_counter_ += count; }
    [[nodiscard]] Id make_id(std::string_view salt) const { return stack_.id.with(salt); }

    Rect allocate_space(Vec2 desired);
    Response allocate_exact_size(Vec2 size, Sense sense);
    Response allocate_rect(Rect rect, Sense sense);
    [[nodiscard]] Response interact(Rect rect, Id id, Sense sense);
    void add_space(float amount);
    // Grows the used area without moving the cursor.
    void expand_to_include(Rect rect);

    [[nodiscard]] Ui new_child(UiBuilder builder);
    // Runs `body` in a child and allocates what it used.
    Response child(UiBuilder builder, FunctionRef<void(Ui&)> body);
    Response horizontal(FunctionRef<void(Ui&)> body);
    Response vertical(FunctionRef<void(Ui&)> body);

    Response label(std::string_view text);
    Response label_styled(std::string_view text, const FontId& font, Color32 color, TextWrap wrap);
    Response button(std::string_view text);
    Response text_edit_singleline(std::string& text, const TextEditOptions& options, Id id);
    void separator();

    // A popup next to `anchor`, shown while open; closes on a press outside or
    // on Escape. Returns true while shown.
    bool popup_below(Id popup_id, const Response& anchor, float width, FunctionRef<void(Ui&)> body);

    void record(const WidgetInfo& info, std::optional<bool> selected = std::nullopt) {
        ctx_->record_widget(info, selected);
    }
    // Attaches a hover tooltip to a widget of this Ui.
    void on_hover_text(const Response& response, std::string_view text) {
        ctx_->show_tooltip(response, text);
    }

    // A strip along the bottom of the space left in this Ui: filled, its body
    // laid out inside the margins, and taken out of the space that later
    // widgets get. Returns the strip's response.
    Response bottom_panel(const PanelFrame& frame, FunctionRef<void(Ui&)> body);

  private:
    // Takes a placed rectangle into the used area and moves the cursor past it.
    void advance_past(Rect rect);

    Context* ctx_;
    LayerId layer_;
    UiStackEntry stack_;
    Rect clip_;
    Layout layout_;
    Vec2 cursor_;
    Rect min_rect_;
    bool enabled_ = true;
    std::shared_ptr<const Style> style_;
    Vec2 item_spacing_;
    std::uint64_t auto_id_counter_ = 0;
};

}  // namespace ondrel::gui
