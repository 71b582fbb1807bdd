// The dock in the headless harness: what each card shows for the snapshot,
// and what its clicks and typing do to the draft and the actions.
#include <algorithm>

#include <functional>
#include <stdexcept>
#include "dock_fixture.hpp"

#include "ondrel/analysis/palette.hpp"
#include "ondrel/rtsp/redaction.hpp"

namespace ondrel::wall::testing {
namespace {

namespace act = application::actions;
using gui::Role;
using model::Transport;

constexpr std::string_view kHostField = "Camera IP or full rtsp:// URL";
constexpr std::string_view kNameField = "Camera name (optional)";

const gui::AccessNode& must(const gui::AccessNode* n, std::string_view what) {
    if (n == nullptr) throw std::runtime_error("no widget " + std::string(what));
    return *n;
}

TEST(LanDiscovery, ScanButtonHintRowsAndBadgeFollowTheSnapshot) {
    struct Case {
        const char* name;
        bool scanning;
        int cameras;
        std::string_view button;
        bool enabled;
        int rows;
        std::optional<std::string_view> badge;
    };
    const Case cases[] = {
        {"idle, nothing found", false, 0, "Scan LAN Cameras", true, 0, std::nullopt},
        {"scanning", true, 0, "Scanning LAN…", false, 0, std::nullopt},
        {"three found", false, 3, "Scan LAN Cameras", true, 3, "3"},
        {"twelve found", false, 12, "Scan LAN Cameras", true, 8, "12"},
        {"twelve, scanning again", true, 12, "Scanning LAN…", false, 8, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockFixture f;
        f.settings.saved_cameras = {saved_camera(1), saved_camera(2)};  // a badge of "2"
        f.scanning = c.scanning;
        for (int i = 1; i <= c.cameras; ++i) f.discovered.push_back(discovered_camera(i));
        f.frames(3);
        const gui::AccessNode& scan = must(f.find(c.button, Role::Button), c.button);
        EXPECT_EQ(scan.enabled, c.enabled);
        const bool hint = f.painted_starting("Scans 239.255.255.250:3702").has_value();
        EXPECT_EQ(hint, c.cameras == 0);
        int rows = 0;
        for (int i = 1; i <= c.cameras; ++i) {
            const std::string name = "Cam " + std::to_string(i);
            const bool drawn = f.painted(name).has_value();
            EXPECT_EQ(drawn, i <= 8) << name;
            rows += drawn ? 1 : 0;
            if (drawn) {
                EXPECT_TRUE(f.painted("10.0.0." + std::to_string(i) + " · Hikvision"));
            }
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(f.all("Add").size(), static_cast<std::size_t>(c.rows));
        if (c.badge) {
            const auto badge = f.painted(*c.badge);
            ASSERT_TRUE(badge);
            EXPECT_EQ(badge->colour, f.tokens.accent_strong) << "an Accent badge";
        } else {
            EXPECT_FALSE(f.painted("0"));
            EXPECT_FALSE(f.painted(std::to_string(c.cameras)));
        }

        f.actions.clear();
        f.click(c.button, Role::Button);
        const bool scans = std::ranges::any_of(
            f.actions, [](const Action& a) { return std::holds_alternative<act::ScanLan>(a); });
        EXPECT_EQ(scans, c.enabled);
    }
}

TEST(LanDiscovery, AddSendsTheCameraWithTheFormCredentialsAndTransport) {
    DockFixture f;
    for (int i = 1; i <= 3; ++i) f.discovered.push_back(discovered_camera(i));
    f.draft.probe_username = " viewer ";
    f.draft.probe_password = " secret ";
    f.draft.probe_transport = Transport::AutoDual;
    f.frames(3);
    const std::vector<const gui::AccessNode*> adds = f.all("Add");
    ASSERT_EQ(adds.size(), 3U);
    f.actions.clear();
    f.click_at(adds[1]->rect.center());
    ASSERT_EQ(f.actions.size(), 1U);
    const auto* add = std::get_if<act::AddCamera>(&f.actions[0]);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->request, (application::AddCameraRequest{.name = "Cam 2",
                                                           .url = discovered_camera(2).rtsp_url,
                                                           .username = "viewer",
                                                           .password = " secret ",
                                                           .vendor = std::string("Hikvision"),
                                                           .watch = true,
                                                           .transport = Transport::AutoDual}));
}

TEST(AddCameraForm, HostVendorAndStreamWriteTheTemplateUrl) {
    DockFixture f;
    f.frames(3);
    struct Step {
        const char* name;
        std::function<void(DockFixture&)> act;
        std::string_view url;
    };
    const Step steps[] = {
        {"host typed", [](DockFixture& d) { d.type_into(kHostField, "192.168.1.100"); },
         "rtsp://192.168.1.100:554/Streaming/Channels/101"},
        {"vendor chosen",
         [](DockFixture& d) {
             d.click("Hikvision", Role::ComboBox);
             d.click("Reolink", Role::ListItem);
         },
         "rtsp://192.168.1.100:554/h264Preview_01_main"},
        {"sub stream", [](DockFixture& d) { d.click("Sub Stream", Role::Button); },
         "rtsp://192.168.1.100:554/h264Preview_01_sub"},
        {"main stream", [](DockFixture& d) { d.click("Main Stream", Role::Button); },
         "rtsp://192.168.1.100:554/h264Preview_01_main"},
        {"the chosen stream again, after an edit in the toolbar",
         [](DockFixture& d) {
             d.draft.probe_url = "rtsp://elsewhere/";
             d.click("Main Stream", Role::Button);
         },
         "rtsp://192.168.1.100:554/h264Preview_01_main"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(f);
        EXPECT_EQ(f.draft.probe_url, step.url);
        const auto line = f.painted(step.url);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->colour, f.tokens.accent_strong);
    }
    EXPECT_EQ(f.draft.camera_template, 3U);
    EXPECT_EQ(f.find("Add & Watch Live", Role::Button)->enabled, true);
    EXPECT_TRUE(f.actions.empty()) << "the form only edits the draft until a button";
}

TEST(AddCameraForm, BlankHostWithoutProbeUrlShowsTheMutedSuffixAndDisablesBoth) {
    DockFixture f;
    f.frames(3);
    f.type_into(kHostField, "   ");
    EXPECT_EQ(f.draft.probe_url, "");
    const auto suffix = f.painted(":554/Streaming/Channels/101");
    ASSERT_TRUE(suffix);
    EXPECT_EQ(suffix->colour, f.tokens.text_muted);
    EXPECT_FALSE(f.find("Add & Watch Live", Role::Button)->enabled);
    EXPECT_FALSE(f.find("Probe", Role::Button)->enabled);
    f.click("Add & Watch Live", Role::Button);
    f.click("Probe", Role::Button);
    EXPECT_TRUE(f.actions.empty());

    // A blank host shows the probe URL the toolbar holds, without a rewrite.
    f.draft.probe_url = "rtsp://u:p@10.9.9.9/a";
    f.frames(2);
    EXPECT_TRUE(f.painted("rtsp://10.9.9.9/a"));
    EXPECT_TRUE(f.find("Probe", Role::Button)->enabled);
}

TEST(AddCameraForm, AFullUrlInTheHostIsShownSanitisedAndNeverRewritten) {
    for (const std::string_view typed :
         {"rtsp://admin:hunter2@10.0.0.3/live", "RTSP://admin:hunter2@10.0.0.3/live",
          "rtsps://admin:hunter2@10.0.0.3/live"}) {
        SCOPED_TRACE(typed);
        DockFixture f;
        f.frames(3);
        f.type_into(kHostField, "  " + std::string(typed) + " ");
        EXPECT_EQ(f.draft.probe_url, typed);
        for (const PaintedText& t : f.painted()) {
            EXPECT_EQ(t.text.find("hunter2"), std::string::npos) << t.text;
        }
        const std::string shown = rtsp::sanitize_url(typed);
        EXPECT_EQ(shown.find("hunter2"), std::string::npos);
        const auto line = f.painted(shown);
        ASSERT_TRUE(line) << shown;
        EXPECT_EQ(line->colour, f.tokens.accent_strong);

        f.click("Hikvision", Role::ComboBox);
        f.click("UniFi Protect", Role::ListItem);
        f.click("Sub Stream", Role::Button);
        EXPECT_EQ(f.draft.camera_template, 5U);
        EXPECT_EQ(f.draft.camera_stream, 1U);
        EXPECT_EQ(f.draft.probe_url, typed);
    }
}

TEST(AddCameraForm, EnterInTheHostFieldAddsTheCameraAndEmptiesNameAndHost) {
    DockFixture f;
    f.draft.probe_transport = Transport::AutoDual;
    f.frames(3);
    f.type_into(kNameField, "Gate");
    f.type_into(kHostField, "10.0.0.9");
    f.click("Password", Role::TextInput);
    f.h.text(" pw ");
    f.frames(2);
    f.click(kHostField, Role::TextInput);
    f.actions.clear();
    f.h.key(gui::Key::Enter);
    f.frames(2);
    ASSERT_EQ(f.actions.size(), 1U);
    const auto* add = std::get_if<act::AddCamera>(&f.actions[0]);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->request.name, "Gate");
    EXPECT_EQ(add->request.url, "rtsp://10.0.0.9:554/Streaming/Channels/101");
    EXPECT_EQ(add->request.password, " pw ");
    EXPECT_EQ(add->request.vendor, "Hikvision");
    EXPECT_EQ(add->request.transport, Transport::Tcp);
    EXPECT_TRUE(add->request.watch);
    EXPECT_EQ(f.draft.camera_name, "");
    EXPECT_EQ(f.draft.camera_host, "");
    EXPECT_EQ(f.draft.probe_password, " pw ");
}

TEST(AddCameraForm, ProbeIsDisabledWhileAProbeRunsAndOtherwiseProbesTheUrl) {
    DockFixture f;
    f.probe_running = true;
    f.frames(3);
    f.type_into(kHostField, "10.0.0.4");
    EXPECT_FALSE(f.find("Probe", Role::Button)->enabled);
    EXPECT_TRUE(f.find("Add & Watch Live", Role::Button)->enabled);
    f.probe_running = false;
    f.draft.probe_url = "rtsp://elsewhere/";  // edited in the toolbar since
    f.frames(2);
    f.actions.clear();
    f.click("Probe", Role::Button);
    ASSERT_EQ(f.actions.size(), 1U);
    const auto* probe = std::get_if<act::StartProbe>(&f.actions[0]);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->config.url, "rtsp://10.0.0.4:554/Streaming/Channels/101");
    EXPECT_EQ(f.draft.probe_url, probe->config.url);
    EXPECT_EQ(f.draft.camera_host, "10.0.0.4") << "a probe keeps the form";
}

TEST(AddCameraForm, PasswordFieldIsMaskedWithTheShortHint) {
    DockFixture f;
    f.frames(3);
    const gui::AccessNode& pass = must(f.find("Password", Role::TextInput), "Password");
    EXPECT_TRUE(pass.masked);
    EXPECT_TRUE(f.find("Username", Role::TextInput));
    EXPECT_TRUE(f.find("Show secret", Role::Button));
}

TEST(AddCameraForm, HostileTextIsKeptAsTypedAndNeverBreaksTheDock) {
    DockFixture f;
    f.frames(3);
    const std::string long_name(2000, 'N');
    f.type_into(kNameField, long_name);
    f.type_into(kHostField, "my cam\u00A0host:70000");
    EXPECT_EQ(f.draft.camera_name, long_name);
    EXPECT_EQ(f.draft.camera_host, "my cam\u00A0host:70000");
    EXPECT_EQ(f.draft.probe_url, "rtsp://my cam\u00A0host:70000:554/Streaming/Channels/101");
    f.width = 120.0F;  // narrower than the form's minimum
    f.frames(3);
    f.type_into(kHostField, "\xFF\xFE");
    f.frames(2);
    EXPECT_TRUE(f.find("Add & Watch Live", Role::Button));
}

TEST(SavedCameras, TheEmptyListShowsTheZeroBadgeAboveTheHint) {
    DockFixture f;
    f.frames(3);
    const auto badge = f.painted("0");
    const auto hint = f.painted_starting("No cameras saved yet.");
    ASSERT_TRUE(badge);
    ASSERT_TRUE(hint);
    EXPECT_LT(badge->pos.y, hint->pos.y);
    EXPECT_EQ(badge->colour, f.tokens.text_muted) << "a Neutral badge";
}

TEST(SavedCameras, DotAndButtonsFollowTheWatchStatus) {
    const analysis::AnalysisPalette dark = analysis::analysis_palette(true);
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    struct Case {
        std::optional<live::WatchStatus> status;  // none: not watched
        gui::Color32 dot;
        std::string_view first;
    };
    const Case cases[] = {
        {std::nullopt, tokens.text_muted, "Watch"},
        {live::WatchStatus::Standby, tokens.text_muted, "Watch"},
        {live::WatchStatus::Connecting, tokens.accent, "Stop"},
        {live::WatchStatus::Live, dark.emerald, "Stop"},
        {live::WatchStatus::Reconnecting, dark.amber, "Stop"},
        {live::WatchStatus::Error, dark.red, "Stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " +
                     std::to_string(c.status ? static_cast<int>(*c.status) : -1));
        DockFixture f;
        f.settings.saved_cameras = {saved_camera(1)};
        if (c.status) {
            live::CameraWatchStatus s;
            s.camera_id = "cam-1";
            s.status = *c.status;
            f.watch.emplace("cam-1", s);
        }
        f.frames(3);
        const auto dots = f.shapes<gui::CircleShape>();
        const auto dot =
            std::ranges::find_if(dots, [](const gui::CircleShape& s) { return s.radius == 3.5F; });
        ASSERT_NE(dot, dots.end());
        EXPECT_EQ(dot->fill, c.dot);
        EXPECT_EQ(f.painted("1")->colour, f.tokens.text_muted);

        const gui::AccessNode& first = must(f.find(c.first, Role::Button), c.first);
        const gui::AccessNode& diagnose = must(f.find("Diagnose", Role::Button), "Diagnose");
        const gui::AccessNode& remove = must(f.find("Remove camera", Role::Button), "Remove");
        EXPECT_LT(first.rect.center().x, diagnose.rect.center().x);
        EXPECT_LT(diagnose.rect.center().x, remove.rect.center().x);
        EXPECT_FALSE(f.find(c.first == "Stop" ? "Watch" : "Stop", Role::Button));

        f.actions.clear();
        f.click(c.first, Role::Button);
        f.click("Diagnose", Role::Button);
        f.click("Remove camera", Role::Button);
        ASSERT_EQ(f.actions.size(), 3U);
        if (c.first == "Stop") {
            EXPECT_EQ(f.actions[0], Action{act::StopWatching{"cam-1"}});
        } else {
            EXPECT_EQ(f.actions[0], Action{act::WatchCamera{"cam-1"}});
        }
        EXPECT_EQ(f.actions[1], Action{act::DiagnoseCamera{"cam-1"}});
        EXPECT_EQ(f.actions[2], Action{act::RemoveCamera{"cam-1"}});
    }
}

TEST(SavedCameras, ANameClickSelectsAndLoadsTheCameraWithoutAnAction) {
    DockFixture f;
    f.settings.saved_cameras = {saved_camera(1), saved_camera(2)};
    f.draft.probe_url = "rtsp://10.0.1.1/other";
    f.draft.probe_password = "for-cam-1";
    f.frames(3);
    EXPECT_TRUE(f.painted("rtsp://10.0.1.2/live"));

    f.click("Saved 1", Role::ListItem);
    EXPECT_TRUE(f.actions.empty());
    EXPECT_EQ(f.draft.selected_camera, "cam-1");
    EXPECT_EQ(f.draft.probe_url, "rtsp://10.0.1.1/live");
    EXPECT_EQ(f.draft.probe_username, "user1");
    EXPECT_EQ(f.draft.probe_transport, Transport::Udp);
    EXPECT_EQ(f.draft.probe_password, "for-cam-1") << "the same host keeps it";
    EXPECT_EQ(f.find("Saved 1", Role::ListItem)->selected, true);
    EXPECT_EQ(f.find("Saved 2", Role::ListItem)->selected, false);

    const auto boxes = f.shapes<gui::RectShape>();
    const bool outlined = std::ranges::any_of(boxes, [&](const gui::RectShape& r) {
        return r.fill == f.tokens.accent_subtle && r.stroke.color == f.tokens.accent;
    });
    EXPECT_TRUE(outlined) << "the selected row is filled and outlined in the accent";

    f.click("Saved 2", Role::ListItem);
    EXPECT_EQ(f.draft.selected_camera, "cam-2");
    EXPECT_EQ(f.draft.probe_password, "") << "another host never gets it";
}

TEST(Dock, ScrollsWhenTheCardsAreTallerThanThePane) {
    DockFixture f;
    for (int i = 1; i <= 12; ++i) f.discovered.push_back(discovered_camera(i));
    for (int i = 1; i <= 16; ++i) f.settings.saved_cameras.push_back(saved_camera(i));
    f.frames(4);
    const gui::AccessNode& last = must(f.find("Saved 16", Role::ListItem), "Saved 16");
    EXPECT_GT(last.rect.min.y, 850.0F) << "below the pane before scrolling";
    f.h.move({100.0F, 400.0F});
    f.h.pending.emplace_back(gui::WheelEvent{{0.0F, -4000.0F}, {}});
    f.frames(3);
    const gui::AccessNode& scrolled = must(f.find("Saved 16", Role::ListItem), "Saved 16");
    EXPECT_LT(scrolled.rect.max.y, 851.0F);
}

}  // namespace
}  // namespace ondrel::wall::testing
