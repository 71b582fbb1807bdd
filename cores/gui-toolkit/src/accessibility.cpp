/*
 * Gathers widget states and text edits for assistive output. Their strings are copied into one
 * shared pool, and nodes and changes hold only offset and length ranges into it, so clearing has
 * to empty the records and the pool together.
 */
#include "ondrel/gui/accessibility.hpp"

#include <algorithm>

namespace ondrel::gui {

const AccessNode* AccessibilityLog::find(Id id) const {
    // Searched from the back, so the latest record wins when an id was recorded twice.
    const auto it = std::find_if(nodes_.rbegin(), nodes_.rend(),
                                 [id](const AccessNode& n) { return n.id == id; });
    return it == nodes_.rend() ? nullptr : &*it;
}

PoolRange AccessibilityLog::add(std::string_view s) {
    // Taken before the append: with 5 bytes pooled, adding "Save" gives the range {5, 4}.
    const PoolRange r{static_cast<std::uint32_t>(text_.size()),
                      static_cast<std::uint32_t>(s.size())};
    text_.append(s);
    return r;
}

void AccessibilityLog::record(const WidgetInfo& info, bool focused, std::optional<bool> selected) {
    AccessNode node;
    node.id = info.id;
    node.role = info.role;
    node.label = add(info.label);
    // A masked field's text never reaches the log, not even its length.
    if (info.value && !info.masked) node.value = add(*info.value);
    node.enabled = info.enabled;
    node.masked = info.masked;
    node.invalid = info.invalid;
    node.focused = focused;
    node.selected = selected;
    node.description = add(info.description);
    node.rect = info.rect;
    nodes_.push_back(node);
}

void AccessibilityLog::announce_text_change(Id id, bool enabled, std::string_view previous,
                                            std::string_view current, std::string_view hint) {
    text_changes_.push_back({id, enabled, add(previous), add(current), add(hint)});
}

void AccessibilityLog::clear() {
    nodes_.clear();
    text_changes_.clear();
    text_.clear();
}

}  // namespace ondrel::gui
