#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ondrel/gui/geometry.hpp"

namespace ondrel::gui {

// Keys the toolkit knows; the values double as indices into ImGui's key table.
enum class Key : std::uint16_t {
    None = 0,
    Tab,
    Enter,
    Escape,
    Space,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool command = false;  // the logo key

    [[nodiscard]] static constexpr Modifiers none() { return {}; }
    [[nodiscard]] constexpr bool is_none() const { return !alt && !ctrl && !shift && !command; }
    constexpr bool operator==(const Modifiers&) const = default;
};

// A key with the modifiers that must be held for it.
struct KeyboardShortcut {
    Modifiers modifiers;
    Key key = Key::None;
    constexpr bool operator==(const KeyboardShortcut&) const = default;
};

// The key's full name as shortcuts spell it: "Enter", "O", "ArrowDown", "F5".
[[nodiscard]] std::string_view key_name(Key key);
// The toolkit's short symbol for keys that have one (the arrows).
[[nodiscard]] std::optional<std::string_view> key_symbol(Key key);
// The standard text of a shortcut: "Ctrl" (ctrl or the logo key), "Alt" and
// "Shift" in that order, then the key's full name, joined by "+".
[[nodiscard]] std::string format_shortcut(const KeyboardShortcut& shortcut);

enum class PointerButton : std::uint8_t { Primary = 0, Secondary = 1, Middle = 2 };

struct KeyEvent {
    Key key = Key::None;
    bool pressed = true;
    bool repeat = false;
    Modifiers modifiers;
};
struct TextEvent {
    std::string text;
};
// Input-method composition: Preedit carries the text being composed (empty when
// the composition was cancelled), Commit the final text.
struct ImeEvent {
    enum class Kind : std::uint8_t { Enabled, Preedit, Commit, Disabled };
    Kind kind = Kind::Preedit;
    std::string text;
};
struct PointerMovedEvent {
    Vec2 pos;
};
struct PointerButtonEvent {
    Vec2 pos;
    PointerButton button = PointerButton::Primary;
    bool pressed = true;
    Modifiers modifiers;
};
// Points to scroll; positive y moves towards the top of the content.
struct WheelEvent {
    Vec2 delta;
    Modifiers modifiers;
};
struct PointerGoneEvent {};
struct WindowFocusEvent {
    bool focused = true;
};

using Event = std::variant<KeyEvent, TextEvent, ImeEvent, PointerMovedEvent, PointerButtonEvent,
                           WheelEvent, PointerGoneEvent, WindowFocusEvent>;

struct DroppedFile {
    std::optional<std::string> path;
    std::string name;
};

// What the window knows of itself; the shell may leave flags unset.
struct ViewportInfo {
    std::optional<bool> maximized;
    std::optional<bool> fullscreen;
    std::optional<bool> focused;
    std::optional<Rect> outer_rect;
};

// Everything the platform hands over for one frame.
struct RawInput {
    double time = 0.0;  // seconds, monotonic
    Vec2 screen_size{800.0F, 600.0F};
    std::vector<Event> events;
    Modifiers modifiers;
    std::vector<DroppedFile> hovered_files;
    std::vector<DroppedFile> dropped_files;
    ViewportInfo viewport;
};

class Context;
struct FrameDriver;

// One frame's input as the widgets see it: the events in arrival order, each of
// which a widget may consume so that later widgets (and ImGui's own widgets) no
// longer see it.
class InputFrame {
  public:
    [[nodiscard]] double time() const { return time_; }
    [[nodiscard]] float stable_dt() const { return dt_; }
    [[nodiscard]] Vec2 screen_size() const { return screen_size_; }
    [[nodiscard]] Modifiers modifiers() const { return modifiers_; }

    [[nodiscard]] std::span<const Event> events() const { return events_; }
    [[nodiscard]] bool is_consumed(std::size_t index) const { return consumed_[index]; }
    // Marks one event as seen; a consumed key press is also hidden from ImGui.
    void consume_event(std::size_t index);

    // Removes the first pending press of `key` with exactly these modifiers.
    bool consume_key(Modifiers modifiers, Key key);
    // Removes every pending press of `key` with these modifiers; returns how many.
    std::size_t count_and_consume_key(Modifiers modifiers, Key key);
    // Keeps every pending press of `key` in the queue for later readers but
    // out of the toolkit's own text editors (ImGui).
    void hide_from_editors(Key key);
    // A pending press of `key`, whatever the modifiers.
    [[nodiscard]] bool key_pressed(Key key) const;
    [[nodiscard]] bool key_down(Key key) const;

    [[nodiscard]] std::optional<Vec2> pointer_pos() const { return pointer_pos_; }
    [[nodiscard]] Vec2 pointer_delta() const { return pointer_delta_; }
    [[nodiscard]] bool button_down(PointerButton b) const {
        return buttons_down_[static_cast<int>(b)];
    }
    [[nodiscard]] bool any_press() const;

    // The wheel movement that no scroll area took yet.
    [[nodiscard]] Vec2 pending_scroll() const { return pending_scroll_; }
    void set_pending_scroll(Vec2 delta) { pending_scroll_ = delta; }

    [[nodiscard]] std::span<const DroppedFile> hovered_files() const { return hovered_files_; }
    [[nodiscard]] std::span<const DroppedFile> dropped_files() const { return dropped_files_; }

  private:
    friend class Context;
    friend struct FrameDriver;

    Context* ctx_ = nullptr;
    double time_ = 0.0;
    float dt_ = 1.0F / 60.0F;
    Vec2 screen_size_;
    Modifiers modifiers_;
    std::vector<Event> events_;
    std::vector<bool> consumed_;
    std::optional<Vec2> pointer_pos_;
    Vec2 pointer_delta_;
    bool buttons_down_[3] = {false, false, false};
    bool keys_down_[static_cast<int>(Key::Count)] = {};
    Vec2 pending_scroll_;
    std::vector<DroppedFile> hovered_files_;
    std::vector<DroppedFile> dropped_files_;
};

}  // namespace ondrel::gui
