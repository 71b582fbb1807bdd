/*
 * Gives keys their display names and symbols and builds the text of a shortcut from them. The
 * names come from a table indexed by the key's numeric value, which format_shortcut reads through
 * key_name.
 */
#include <array>

#include "ondrel/gui/input.hpp"

namespace ondrel::gui {

namespace {

// Entries must stand in the order of the Key enumerators. Adding a key without its name here
// shifts or blanks names, because missing entries at the end are empty views.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "",     "Tab", "Enter",  "Escape",   "Space",     "Backspace",  "Delete",  "Insert",
    "Home", "End", "PageUp", "PageDown", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown",
    "A",    "B",   "C",      "D",        "E",         "F",          "G",       "H",
    "I",    "J",   "K",      "L",        "M",         "N",          "O",       "P",
    "Q",    "R",   "S",      "T",        "U",         "V",          "W",       "X",
    "Y",    "Z",   "0",      "1",        "2",         "3",          "4",       "5",
    "6",    "7",   "8",      "9",        "F1",        "F2",         "F3",      "F4",
    "F5",   "F6",  "F7",     "F8",       "F9",        "F10",        "F11",     "F12"};

}  // namespace

std::string_view key_name(Key key) {
    const auto index = static_cast<std::size_t>(key);
    // A value outside the table yields an empty name instead of reading past the end.
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<std::string_view> key_symbol(Key key) {
    switch (key) {
        case Key::ArrowLeft:
            return "\u23F4";
        case Key::ArrowRight:
            return "\u23F5";
        case Key::ArrowUp:
            return "\u23F6";
        case Key::ArrowDown:
            return "\u23F7";
        default:
            return std::nullopt;
    }
}

std::string format_shortcut(const KeyboardShortcut& shortcut) {
    const Modifiers& m = shortcut.modifiers;
    std::string out;
    const auto add = [&out](std::string_view part) {
        if (!out.empty()) out += '+';
        out += part;
    };
    // Ctrl and the command key share one label, so holding both adds it once. Ctrl, Shift and S
    // give "Ctrl+Shift+S", in this fixed order whatever was pressed first.
    if (m.ctrl || m.command) add("Ctrl");
    if (m.alt) add("Alt");
    if (m.shift) add("Shift");
    add(key_name(shortcut.key));
    return out;
}

}  // namespace ondrel::gui
