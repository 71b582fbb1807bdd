#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ondrel/shell/title_bar.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "shell_fixture.hpp"
#include "toolbar.hpp"

namespace ondrel::shell::testing {
namespace {

namespace act = application::actions;
using application::ActiveModal;
using application::ViewState;
using application::WorkspaceTab;

// The toolbar's own widget of that name, the strip's included: the workspace
// below may show a button of the same name (the wall's Watch, the dock's Probe).
const gui::AccessNode* in_toolbar(ShellFixture& f, std::string_view label) {
    const auto& log = f.h.ctx.accessibility();
    const float bottom = kTitleBarHeight + kToolbarHeight + kAuthStripHeight;
    const gui::AccessNode* found = nullptr;
    for (const gui::AccessNode& n : log.nodes()) {
        if (log.text(n.label) == label && n.role != gui::Role::Tab && n.rect.max.y <= bottom)
            found = &n;
    }
    return found;
}
void click_in_toolbar(ShellFixture& f, std::string_view label) {
    const gui::AccessNode* n = in_toolbar(f, label);
    ASSERT_NE(n, nullptr) << "no toolbar widget named " << label;
    f.h.click(n->rect.center());
    f.frame();
}

constexpr std::string_view kUrlHint = "rtsp://user:pass@192.168.1.100:554/stream";
constexpr std::string_view kUserHint = "Username";
constexpr std::string_view kPasswordHint = "Password (memory-only, never persisted)";
constexpr gui::Modifiers kCtrl{false, true, false, false};

// What a control is expected to ask for, filled from the draft it saw.
enum class Expect { Nothing, Probe, Watch, Stop, Open };

std::vector<Action> expected_actions(Expect e, const ViewState& draft) {
    switch (e) {
        case Expect::Nothing:
            return {};
        case Expect::Probe:
            return {act::StartProbe{transaction::build_probe_config(draft)}};
        case Expect::Watch:
            return {act::AddCamera{watch_request(draft)}};
        case Expect::Stop:
            return {act::StopProbe{}};
        case Expect::Open:
            return {act::OpenCaptureDialog{}};
    }
    return {};
}

ShellFixture& idle(ShellFixture& f, WorkspaceTab tab, bool probing, std::string url) {
    f.draft.show_startup = false;
    f.tab = tab;
    f.probe_running = probing;
    f.draft.probe_url = std::move(url);
    f.frames(2);
    return f;
}

TEST(Toolbar, ButtonsAppendTheirActionByTabAndProbeState) {
    struct Case {
        std::string_view name;
        WorkspaceTab tab;
        bool probing;
        std::string url;
        std::string_view click;
        Expect expect;
    };
    const std::string url = "rtsp://cam.local/live";
    const Case cases[] = {
        {"probe on diagnosis", WorkspaceTab::Overview, false, url, "Probe", Expect::Probe},
        {"probe on wire", WorkspaceTab::Wire, false, " " + url + " ", "Probe", Expect::Probe},
        {"watch on the wall", WorkspaceTab::Wall, false, url, "Watch", Expect::Watch},
        {"blank URL: probe disabled", WorkspaceTab::Overview, false, "  \t ", "Probe",
         Expect::Nothing},
        {"empty URL: watch disabled", WorkspaceTab::Wall, false, "", "Watch", Expect::Nothing},
        {"stop on diagnosis", WorkspaceTab::Overview, true, url, "Stop", Expect::Stop},
        {"stop on the wall", WorkspaceTab::Wall, true, url, "Stop", Expect::Stop},
        {"open pcap", WorkspaceTab::Gop, false, "", "Open PCAP", Expect::Open},
        {"open pcap while probing", WorkspaceTab::Wall, true, url, "Open PCAP", Expect::Open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        idle(f, c.tab, c.probing, c.url);
        // Stop takes the place of Probe and Watch on every tab.
        EXPECT_EQ(in_toolbar(f, "Stop") != nullptr, c.probing);
        EXPECT_EQ(in_toolbar(f, "Probe") != nullptr, !c.probing && c.tab != WorkspaceTab::Wall);
        EXPECT_EQ(in_toolbar(f, "Watch") != nullptr, !c.probing && c.tab == WorkspaceTab::Wall);
        const gui::AccessNode* button = in_toolbar(f, c.click);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->enabled, c.expect != Expect::Nothing);
        const ViewState before = f.draft;
        click_in_toolbar(f, c.click);
        EXPECT_EQ(f.actions, expected_actions(c.expect, before));
        EXPECT_EQ(f.draft, before);
    }
}

TEST(Toolbar, WatchAsksForTheFormAsTypedUnderADefaultName) {
    ShellFixture f;
    f.draft.probe_username = "admin";
    f.draft.probe_password = "pa ss";
    f.draft.probe_transport = model::Transport::Udp;
    idle(f, WorkspaceTab::Wall, false, "rtsp://cam.local/live");
    click_in_toolbar(f, "Watch");
    ASSERT_EQ(f.actions.size(), 1U);
    const application::AddCameraRequest& r = std::get<act::AddCamera>(f.actions[0]).request;
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.url, "rtsp://cam.local/live");
    EXPECT_EQ(r.username, "admin");
    EXPECT_EQ(r.password, "pa ss");
    EXPECT_EQ(r.vendor, std::nullopt);
    EXPECT_TRUE(r.watch);
    EXPECT_EQ(r.transport, model::Transport::Udp);
}

TEST(Toolbar, OneCharacterEnablesTheWatchButton) {
    ShellFixture f;
    idle(f, WorkspaceTab::Wall, false, "");
    EXPECT_FALSE(in_toolbar(f, "Watch")->enabled);
    click_in_toolbar(f, kUrlHint);
    f.h.text("r");
    f.frames(2);
    EXPECT_EQ(f.draft.probe_url, "r");
    EXPECT_TRUE(in_toolbar(f, "Watch")->enabled);
}

TEST(Toolbar, ChipStepsTheTransportRoundAndTheProbeUsesIt) {
    ShellFixture f;
    idle(f, WorkspaceTab::Overview, false, "rtsp://cam.local/live");
    for (const std::string_view label : {"Auto TCP+UDP", "TCP", "UDP"}) {
        click_in_toolbar(f, label);
        EXPECT_TRUE(f.actions.empty());
        f.frame();
    }
    EXPECT_EQ(f.draft.probe_transport, model::Transport::AutoDual);
    EXPECT_NE(in_toolbar(f, "Auto TCP+UDP"), nullptr);
    click_in_toolbar(f, "Auto TCP+UDP");
    f.frame();
    click_in_toolbar(f, "Probe");
    ASSERT_EQ(f.actions.size(), 1U);
    EXPECT_EQ(std::get<act::StartProbe>(f.actions[0]).config.transport, model::Transport::Tcp);
}

TEST(Toolbar, PreferencesOpensTheDialogWithoutAnAction) {
    ShellFixture f;
    idle(f, WorkspaceTab::Overview, false, "");
    click_in_toolbar(f, "Preferences...");
    EXPECT_TRUE(f.actions.empty());
    EXPECT_EQ(f.draft.active_modal, ActiveModal::Settings);
}

// A toggle clicked in a pass that the toolkit then draws again (a dialog
// measuring itself) acts once: the repeated pass keeps the draft.
TEST(Toolbar, TogglesActOnceInAFrameDrawnTwice) {
    ShellFixture f;
    idle(f, WorkspaceTab::Overview, false, "");
    for (const std::string_view label : {"Auto TCP+UDP", "Auth"}) {
        f.h.click(f.centre_of(label));
        ViewState draft = f.draft;
        f.h.frame([&](gui::Ui& ui) {
            f.actions = show_main_window(ui, f.snapshot(), draft);
            if (ui.ctx().pass_index() == 0) ui.ctx().request_discard("measure");
        });
        f.draft = draft;
    }
    EXPECT_EQ(f.draft.probe_transport, model::Transport::Tcp);
    EXPECT_TRUE(f.draft.show_auth_strip);
}

TEST(Toolbar, EnterInTheUrlFieldStartsOnce) {
    struct Case {
        std::string_view name;
        WorkspaceTab tab;
        bool probing;
        std::string typed;
        gui::Modifiers mods;
        Expect expect;
    };
    const Case cases[] = {
        {"enter on diagnosis", WorkspaceTab::Overview, false, "rtsp://cam/a", {}, Expect::Probe},
        {"enter on the wall", WorkspaceTab::Wall, false, "rtsp://cam/a", {}, Expect::Watch},
        {"enter while probing", WorkspaceTab::Overview, true, "rtsp://cam/a", {}, Expect::Nothing},
        {"enter on blanks", WorkspaceTab::Overview, false, "   ", {}, Expect::Nothing},
        // The shortcut's one probe, not a second one from the field.
        {"ctrl+enter", WorkspaceTab::Overview, false, "rtsp://cam/a", kCtrl, Expect::Probe},
        {"ctrl+enter on the wall", WorkspaceTab::Wall, false, "rtsp://cam/a", kCtrl, Expect::Probe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        idle(f, c.tab, c.probing, "");
        click_in_toolbar(f, kUrlHint);
        f.h.text(c.typed);
        f.frames(2);
        ASSERT_EQ(f.draft.probe_url, c.typed);
        f.h.key(gui::Key::Enter, c.mods);
        f.frame();
        EXPECT_EQ(f.actions, expected_actions(c.expect, f.draft));
        f.frames(2);
        EXPECT_TRUE(f.actions.empty());
    }
}

TEST(Toolbar, EnterWithoutTheFieldFocusedStartsNothing) {
    ShellFixture f;
    idle(f, WorkspaceTab::Overview, false, "rtsp://cam/a");
    f.h.key(gui::Key::Enter);
    f.frame();
    EXPECT_TRUE(f.actions.empty());
}

TEST(Toolbar, ControlsRunFromTheRightEdgeAndTheUrlFieldKeepsItsLimits) {
    // The URL field's text area sits 26 points in from its left edge (the
    // icon) and 10 from its right.
    constexpr float kLead = 26.0F;
    constexpr float kInset = 10.0F;
    for (const float width : {1380.0F, 980.0F}) {
        SCOPED_TRACE(width);
        ShellFixture f;
        f.h.screen = {width, 860.0F};
        idle(f, WorkspaceTab::Overview, false, "rtsp://cam/a");
        const std::string_view order[] = {"Preferences...", "Open PCAP", "Probe",
                                          "Auto TCP+UDP",   "Auth",      kUrlHint};
        float right = width - 12.0F;
        for (const std::string_view label : order) {
            const gui::AccessNode* n = in_toolbar(f, label);
            ASSERT_NE(n, nullptr) << label;
            const float inset = label == kUrlHint ? kInset : 0.0F;
            EXPECT_NEAR(n->rect.max.x + inset, right, 0.5F) << label;
            // Centred in the 46-point toolbar under the 44-point title bar.
            EXPECT_NEAR(n->rect.center().y, 44.0F + 23.0F, 1.0F) << label;
            right = n->rect.min.x - 6.0F;
        }
        const gui::Rect url = in_toolbar(f, kUrlHint)->rect;
        const float url_width = url.width() + kLead + kInset;
        EXPECT_GE(url_width, 150.0F);
        EXPECT_LE(url_width, 320.0F);
        if (width == 1380.0F) {
            EXPECT_FLOAT_EQ(url_width, 320.0F);
        }
        // Clear of the tab strip at the left.
        float tabs_right = 0.0F;
        const auto& log = f.h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (n.role == gui::Role::Tab) tabs_right = std::max(tabs_right, n.rect.max.x);
        }
        EXPECT_GT(tabs_right, 12.0F);
        EXPECT_GE(url.min.x - kLead, tabs_right + 8.0F);
    }
    EXPECT_FLOAT_EQ(toolbar_url_width(0.0F), 150.0F);
    EXPECT_FLOAT_EQ(toolbar_url_width(200.0F), 192.0F);
    EXPECT_FLOAT_EQ(toolbar_url_width(1000.0F), 320.0F);
}

TEST(Toolbar, AuthOpensTheStripInTheSamePass) {
    ShellFixture f;
    idle(f, WorkspaceTab::Overview, false, "");
    EXPECT_EQ(in_toolbar(f, kUserHint), nullptr);
    EXPECT_NE(in_toolbar(f, "Auth")->selected, std::optional<bool>(true));
    click_in_toolbar(f, "Auth");
    EXPECT_TRUE(f.actions.empty());
    const gui::AccessNode* user = in_toolbar(f, kUserHint);
    const gui::AccessNode* pass = in_toolbar(f, kPasswordHint);
    const gui::AccessNode* label =
        in_toolbar(f, "RTSP Credentials (auto-redacted in logs & exports):");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(label, nullptr);
    // Left to right: the label, the user name, the password at the right edge,
    // all in the 36-point strip under the toolbar.
    EXPECT_LE(label->rect.max.x, user->rect.min.x);
    // 8 points apart; each text area sits 10 points inside its field, the
    // password's ends 22 before the field's edge, where the eye begins.
    EXPECT_NEAR(pass->rect.min.x - user->rect.max.x, 8.0F + 20.0F, 0.5F);
    EXPECT_NEAR(pass->rect.max.x + 22.0F, 1380.0F - 14.0F, 0.5F);
    for (const gui::AccessNode* n : {user, pass, label}) {
        EXPECT_NEAR(n->rect.center().y, 44.0F + 46.0F + 18.0F, 1.0F);
    }

    // The button itself was drawn before its click: it turns selected next frame.
    f.frame();
    EXPECT_EQ(in_toolbar(f, "Auth")->selected, std::optional<bool>(true));

    click_in_toolbar(f, kPasswordHint);
    f.h.text("pa ss");
    f.frames(2);
    EXPECT_EQ(f.draft.probe_password, "pa ss");
    pass = in_toolbar(f, kPasswordHint);
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->masked);
    EXPECT_FALSE(pass->value.has_value());

    click_in_toolbar(f, "Auth");
    EXPECT_EQ(in_toolbar(f, kUserHint), nullptr);
    EXPECT_EQ(f.draft.probe_password, "pa ss");
}

}  // namespace
}  // namespace ondrel::shell::testing
