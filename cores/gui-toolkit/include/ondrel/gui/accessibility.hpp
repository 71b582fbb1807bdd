#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::gui {

enum class Role : std::uint8_t {
    Label,
    Button,
    Checkbox,
    TextInput,
    ComboBox,
    ListItem,
    Link,
    Image,
    ScrollBar,
    Tab,
    Menu,
    MenuItem,
    Slider,
    ProgressBar,
    Tooltip,
    Window,
    Group,
    Other
};

// What a widget tells assistive technology about itself.
struct WidgetInfo {
    Id id;
    Role role = Role::Other;
    std::string_view label;
    std::optional<std::string_view> value;
    bool enabled = true;
    bool masked = false;  // a secret: its value is never recorded
    bool invalid = false;
    std::string_view description;
    Rect rect;
};

// The usual record: a role, a name and the enabled flag, nothing else.
[[nodiscard]] inline WidgetInfo widget_info(Id id, Role role, std::string_view label, bool enabled,
                                            Rect rect) {
    WidgetInfo info;
    info.id = id;
    info.role = role;
    info.label = label;
    info.enabled = enabled;
    info.rect = rect;
    return info;
}

struct AccessNode {
    Id id;
    Role role = Role::Other;
    PoolRange label;
    std::optional<PoolRange> value;
    bool enabled = true;
    bool masked = false;
    bool invalid = false;
    bool focused = false;
    // Toggle widgets only; absent for everything that has no on/off look.
    std::optional<bool> selected;
    PoolRange description;
    Rect rect;
};

// A text that a widget changed by itself rather than by typing (a clear
// button, say), announced to assistive technology.
struct TextChange {
    Id id;
    bool enabled = true;
    PoolRange previous;
    PoolRange current;
    PoolRange hint;
};

class AccessibilityLog {
  public:
    [[nodiscard]] std::span<const AccessNode> nodes() const { return nodes_; }
    [[nodiscard]] std::string_view text(PoolRange r) const {
        return {text_.data() + r.offset, r.count};
    }
    // The latest record for the id: a later record refines an earlier one.
    [[nodiscard]] const AccessNode* find(Id id) const;
    void record(const WidgetInfo& info, bool focused, std::optional<bool> selected = std::nullopt);
    void announce_text_change(Id id, bool enabled, std::string_view previous,
                              std::string_view current, std::string_view hint);
    [[nodiscard]] std::span<const TextChange> text_changes() const { return text_changes_; }
    void clear();

  private:
    PoolRange add(std::string_view s);
    std::vector<AccessNode> nodes_;
    std::vector<TextChange> text_changes_;
    std::string text_;
};

}  // namespace ondrel::gui
