/*
 * Drives a real menu bar through a themed test harness so that tests can send input, run frames
 * and read back what happened. A frame calls the build method once per pass, which draws the bar
 * and overwrites the recorded responses, widths and shown flags, so afterwards they describe the
 * last pass. Tests aim pointer input at those recorded rectangles, so at least one frame must run
 * before the first click. The queries combine the recorded ids with the popup, focus and discard
 * state held by the context.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "component_test_support.hpp"
#include "ondrel/ecomp/menu.hpp"

namespace ondrel::ecomp::testing {

// A five-button bar: File (shortcuts, a disabled row, a checked row with an
// icon, a destructive and an attention row), Empty (only disabled rows),
// View, Tools (with the submenu "Export as") and a disabled Help.
struct MenuFixture {
    ThemedHarness t;
    std::map<std::string, gui::Response> rows;  // rows and submenu buttons of the last pass
    // Filled by drawn rows only, not by the submenu button. The width tests compare all entries
    // with each other, which works because one dropdown is drawn at a time there.
    std::map<std::string, float> row_widths;
    std::map<std::string, bool> shown;  // which dropdowns the last pass showed
    gui::Response file;
    gui::Response empty;
    gui::Response view;
    gui::Response tools;
    gui::Response help;
    gui::Response export_as;
    bool file_shown = false;
    bool view_enabled = true;
    std::string long_label = "Open capture";
    // Reported like one more row width in File without drawing a row. With a 232 wide menu, 232.5
    // changes nothing and 232.51 widens it.
    std::optional<float> extra_width;

    [[nodiscard]] std::vector<MenuItemOptions> file_rows() const {
        // The order matters to the keyboard tests: moving down from the second row skips the
        // disabled third one, and End lands on the last.
        std::vector<MenuItemOptions> r(6);
        r[0].label = "New probe";
        r[0].shortcut = gui::KeyboardShortcut{{false, true, false, false}, gui::Key::N};
        r[1].label = long_label;
        r[1].shortcut = gui::KeyboardShortcut{{false, true, false, false}, gui::Key::O};
        r[2].label = "Recent";
        r[2].enabled = false;
        r[3].label = "Dark theme";
        r[3].checked = true;
        r[3].icon = 12;
        r[4].label = "Forget cameras";
        r[4].variant = 1;
        r[5].label = "Update available";
        r[5].attention = true;
        return r;
    }

    void row(gui::Ui& list, const std::string& label, bool enabled = true) {
        MenuItemOptions o;
        o.label = label;
        o.enabled = enabled;
        const auto r = show_menu_item(list, o);
        // Labels are the keys across all dropdowns, so a repeated label would overwrite the
        // earlier row's entry.
        rows[label] = r;
        row_widths[label] = r.rect.width();
    }

    void build(gui::Ui& ui) {
        // Cleared in each pass, or rows from a discarded pass or a closed menu would linger and
        // look drawn.
        rows.clear();
        row_widths.clear();
        shown.clear();
        with_menu_bar_style(ui, [&](gui::Ui& bar) {
            const auto f = show_menu_button(bar, "File", [&](gui::Ui& list) {
                for (const auto& o : file_rows()) {
                    const auto r = show_menu_item(list, o);
                    rows[o.label] = r;
                    row_widths[o.label] = r.rect.width();
                }
                if (extra_width) record_menu_item_width(list, *extra_width);
            });
            file = f.button;
            file_shown = f.shown;
            shown["File"] = f.shown;
            const auto e = show_menu_button(bar, "Empty", [&](gui::Ui& list) {
                row(list, "Nothing", false);
                row(list, "Nothing either", false);
            });
            empty = e.button;
            shown["Empty"] = e.shown;
            gui::UiBuilder vb;
            // The child region confines the disabling to View; the other buttons stay enabled.
            vb.disabled = !view_enabled;
            vb.layout = gui::Layout::left_to_right();
            bar.child(std::move(vb), [&](gui::Ui& v) {
                const auto r = show_menu_button(v, "View", [&](gui::Ui& list) {
                    for (const char* label :
                         {"Zoom", "Zoom in", "Zoom out", "Reset layout", "Full screen"}) {
                        row(list, label);
                    }
                });
                view = r.button;
                shown["View"] = r.shown;
            });
            const auto tl = show_menu_button(bar, "Tools", [&](gui::Ui& list) {
                row(list, "Capture filter");
                const auto sub = show_menu_button(list, "Export as", [&](gui::Ui& inner) {
                    row(inner, "JSON");
                    row(inner, "Markdown");
                    row(inner, "PDF", false);
                    row(inner, "HTML");
                });
                // Set only when the Tools callback runs and never cleared, so the id stays usable
                // after Tools closes.
                export_as = sub.button;
                rows["Export as"] = sub.button;
                shown["Export as"] = sub.shown;
                row(list, "Clear recent");
            });
            tools = tl.button;
            shown["Tools"] = tl.shown;
            gui::UiBuilder off;
            off.disabled = true;
            off.layout = gui::Layout::left_to_right();
            bar.child(std::move(off), [&](gui::Ui& d) {
                help =
                    show_menu_button(d, "Help", [&](gui::Ui& list) { row(list, "About"); }).button;
            });
        });
    }

    gui::FrameOutput frame() {
        return t.frame([&](gui::Ui& ui) { build(ui); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Settles the bar, then opens a menu with a click and lets it show.
    void click_open(const gui::Response MenuFixture::*button) {
        frames(2);
        // The member pointer is read only now, after two frames, so the click uses the button's
        // current rectangle and not one from before layout.
        t.h.click((this->*button).rect.center());
        frames(2);
    }
    [[nodiscard]] gui::Id focused() const { return t.h.ctx.focused(); }
    [[nodiscard]] bool open(const gui::Response& b) const {
        return t.h.ctx.is_popup_open(b.id.with("popup"));
    }
    [[nodiscard]] bool submenu_open() const {
        // Compares the item stored as open under the Tools popup; whether the submenu was drawn is
        // in the shown map.
        return gui::menu_open_item(t.h.ctx, tools.id.with("popup")) ==
               gui::submenu_id(export_as.id);
    }
    [[nodiscard]] std::vector<std::string> reasons() const {
        const auto r = t.h.ctx.discard_reasons();
        return {r.begin(), r.end()};
    }
    [[nodiscard]] std::map<std::string, gui::Response> buttons() const {
        return {{"File", file}, {"Empty", empty}, {"View", view}, {"Tools", tools}, {"Help", help}};
    }
    // The title of the one open bar menu, "" for none.
    [[nodiscard]] std::string open_menu() const {
        std::string out;
        for (const auto& [title, b] : buttons()) {
            // Titles are joined, so two open menus give "FileTools" and fail a comparison with
            // either title.
            if (open(b)) out += title;
        }
        return out;
    }
    // A bar button's title or a row's label to its id.
    [[nodiscard]] gui::Id id_of(const std::string& name) const {
        const auto b = buttons();
        // Bar titles win over row labels; an unknown name gives a default id.
        if (const auto it = b.find(name); it != b.end()) return it->second.id;
        if (const auto it = rows.find(name); it != rows.end()) return it->second.id;
        return gui::Id{};
    }
};

}  // namespace ondrel::ecomp::testing
