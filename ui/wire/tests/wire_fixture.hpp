#pragma once

// The Wire & RTP workspace drawn by the real application over the headless
// harness: the application's own commit refilters the packet rows between
// frames, as in the window.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../../../app/application/tests/app_fixture.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/wire/wire_workspace.hpp"

namespace ondrel::wire::testing {

class WireFixture : public application::testing::AppFixture {
  protected:
    // An application drawing only the Wire workspace, on the Wire tab.
    void start_wire(Options options = {}) {
        start(std::move(options));
        h->screen = {1380.0F, 860.0F};
        draw = [](gui::Ui& ui, const application::AppSnapshot& snapshot,
                  application::ViewState& draft) {
            std::vector<application::Action> actions;
            show_wire_workspace(ui, snapshot, draft, actions);
            return actions;
        };
        app->active_tab = application::WorkspaceTab::Wire;
        app->view.show_startup = false;
    }
    // One frame with the harness's scripted input (the application fixture's
    // own frame sends none).
    void frame() {
        h->frame([this](gui::Ui& ui) { app->update(ui); });
    }
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) frame();
    }

    // The last pass's record of a widget with that accessible name.
    const gui::AccessNode* find(std::string_view label,
                                std::optional<gui::Role> role = std::nullopt) const {
        const gui::AccessibilityLog& log = h->ctx.accessibility();
        const gui::AccessNode* found = nullptr;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && (!role || n.role == *role)) found = &n;
        }
        return found;
    }
    std::size_t count(gui::Role role, std::string_view prefix = {}) const {
        const gui::AccessibilityLog& log = h->ctx.accessibility();
        std::size_t n = 0;
        for (const gui::AccessNode& node : log.nodes()) {
            if (node.role == role && log.text(node.label).starts_with(prefix)) ++n;
        }
        return n;
    }
    // Clicks the widget and runs the frame that sees the click, then one more
    // that draws what the commit made of it.
    void click(std::string_view label, std::optional<gui::Role> role = std::nullopt) {
        const gui::AccessNode* n = find(label, role);
        ASSERT_NE(n, nullptr) << "no widget named " << label;
        h->click(n->rect.center());
        frame();
        frame();
    }
};

}  // namespace ondrel::wire::testing
