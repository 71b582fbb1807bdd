#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.hpp"
#include "ondrel/ecomp/dialog.hpp"
#include "ondrel/empty_state/no_session_empty_state.hpp"
#include "ondrel/transaction/frame_transaction.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "shell_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

namespace act = application::actions;
using application::ActiveModal;
using application::ViewState;
using model::Transport;

// The main window through the application's own frame transaction: a draft
// and actions carried through the passes the toolkit throws away, committed
// once per frame.
struct DialogFixture : ShellFixture {
    gui::FrameOutput output;
    std::size_t passes = 0;
    std::string notices;

    DialogFixture() {
        draft = application::initial_view_state(settings, false);
        draft.probe_timeout_ms = 5000;
        draft.probe_duration_secs = 5;
    }
    void run() {
        std::optional<transaction::FrameTransaction<ViewState, Action>> slot;
        output = h.frame([&](gui::Ui& ui) {
            const std::size_t pass = ui.ctx().pass_index();
            transaction::FrameTransaction<ViewState, Action>::begin(slot, pass, draft);
            application::AppSnapshot s = snapshot();
            s.notices_text = notices;
            std::vector<Action> pass_actions = show_main_window(ui, s, slot->draft);
            transaction::FrameTransaction<ViewState, Action>::record_actions(
                slot, pass, std::move(pass_actions));
        });
        passes = output.passes;
        draft = slot->draft;
        actions = slot->actions;
    }
    void runs(int n) {
        for (int i = 0; i < n; ++i) run();
    }
    // Press and release in frames of their own, as a hand clicks.
    void tap(std::string_view label) {
        const gui::Vec2 at = centre_of(label);
        h.move(at);
        run();
        h.press(at);
        run();
        h.release(at);
        run();
    }
    void press(gui::Key key) {
        h.key(key);
        run();
    }
    void type_url(std::string_view text) {
        tap("rtsp://user:pass@192.168.1.100:554/stream");
        h.text(std::string(text));
        run();
    }
    bool shown(std::string_view label) const { return find(label) != nullptr; }
    bool enabled(std::string_view label) const {
        const gui::AccessNode* n = find(label);
        EXPECT_NE(n, nullptr) << label;
        return n != nullptr && n->enabled;
    }
    bool selected(std::string_view label) const {
        const gui::AccessNode* n = find(label);
        EXPECT_NE(n, nullptr) << label;
        return n != nullptr && n->selected.value_or(false);
    }
    std::string value_of(std::string_view label) const {
        const gui::AccessNode* n = find(label);
        if (n == nullptr || !n->value) return {};
        return std::string(h.ctx.accessibility().text(*n->value));
    }
    gui::Rect rect_of(std::string_view label) const {
        const gui::AccessNode* n = find(label);
        EXPECT_NE(n, nullptr) << label;
        return n != nullptr ? n->rect : gui::Rect{};
    }
};

constexpr std::string_view kUrlHint = "rtsp://user:pass@192.168.1.100:554/stream";

TEST(ActiveModal, DrawsTheDialogOfTheDraft) {
    struct Case {
        std::string_view name;
        ActiveModal modal;
        bool startup;
        std::optional<std::string_view> title;
    };
    const Case cases[] = {
        {"preferences", ActiveModal::Settings, true, "Preferences"},
        {"about", ActiveModal::About, false, "v1.0.8 \u00B7 Vardle Software"},
        {"startup", ActiveModal::None, true, "Enter Studio"},
        {"nothing", ActiveModal::None, false, std::nullopt},
        {"compare", ActiveModal::Compare, true, "Side-by-Side A/B Stream Comparison"},
        {"unlisted value", static_cast<ActiveModal>(9), false,
         "Side-by-Side A/B Stream Comparison"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        f.draft.active_modal = c.modal;
        f.draft.show_startup = c.startup;
        f.runs(2);
        for (const std::string_view title :
             {"Preferences", "v1.0.8 \u00B7 Vardle Software", "Enter Studio",
              "Side-by-Side A/B Stream Comparison"}) {
            EXPECT_EQ(f.shown(title), c.title == title) << title;
        }
        EXPECT_TRUE(f.actions.empty());
    }
}

TEST(ActiveModal, EveryDismissalClosesWithoutAnAction) {
    enum class Way { Escape, CloseButton, Scrim };
    struct Dialog {
        ActiveModal modal;
        bool startup;
        std::string_view close_label;
    };
    const Dialog dialogs[] = {{ActiveModal::None, true, "Enter Studio"},
                              {ActiveModal::Settings, false, "Close"},
                              {ActiveModal::About, false, "Close"},
                              {ActiveModal::Compare, false, "Close"}};
    for (const Dialog& d : dialogs) {
        for (const Way way : {Way::Escape, Way::CloseButton, Way::Scrim}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(d.modal)) + " way " +
                         std::to_string(static_cast<int>(way)));
            DialogFixture f;
            f.draft.active_modal = d.modal;
            f.draft.show_startup = d.startup;
            f.draft.pref_transport = Transport::Udp;
            f.runs(2);
            if (way == Way::Escape) {
                f.press(gui::Key::Escape);
            } else if (way == Way::CloseButton) {
                // The header's close button is the last control of that name.
                const auto& log = f.h.ctx.accessibility();
                std::optional<gui::Vec2> at;
                for (const gui::AccessNode& n : log.nodes()) {
                    if (log.text(n.label) == d.close_label && n.role == gui::Role::Button &&
                        n.rect.min.y > 40.0F && (!at || n.rect.center().y < at->y)) {
                        at = n.rect.center();
                    }
                }
                ASSERT_TRUE(at);
                f.h.click(*at);
                f.run();
            } else {
                f.h.click({30.0F, 840.0F});
                f.run();
            }
            EXPECT_TRUE(f.actions.empty());
            EXPECT_EQ(f.draft.active_modal, ActiveModal::None);
            EXPECT_FALSE(f.draft.show_startup);
            // Settings copies stay as edited.
            EXPECT_EQ(f.draft.pref_transport, Transport::Udp);
        }
    }
}

TEST(StartupDialog, ChoicesAppendTheirActionAndClose) {
    struct Case {
        std::string_view name;
        std::string url;
        std::function<void(DialogFixture&)> act;
        std::function<std::vector<Action>(const ViewState&)> expected;
        bool closes;
    };
    const auto watch = [](const ViewState& d) {
        application::AddCameraRequest r;
        r.url = d.probe_url;
        r.username = d.probe_username;
        r.password = d.probe_password;
        r.watch = true;
        r.transport = d.probe_transport;
        return std::vector<Action>{act::AddCamera{r}};
    };
    const auto none = [](const ViewState&) { return std::vector<Action>{}; };
    const Case cases[] = {
        {"Enter watches", "rtsp://cam.local/live",
         [](auto& f) {
             f.type_url("");
             f.press(gui::Key::Enter);
         },
         watch, true},
        {"Enter with a blank URL", "   ",
         [](auto& f) {
             f.type_url("");
             f.press(gui::Key::Enter);
         },
         none, false},
        {"Watch Live", "rtsp://cam.local/live", [](auto& f) { f.tap("Watch Live"); }, watch, true},
        {"Run Probe", " rtsp://cam.local/live ", [](auto& f) { f.tap("Run Probe"); },
         [](const ViewState& d) {
             return std::vector<Action>{act::StartProbe{transaction::build_probe_config(d)}};
         },
         true},
        {"Example Trace wins over a URL", "rtsp://cam.local/live",
         [](auto& f) { f.tap("Example Trace"); },
         [](const ViewState&) { return std::vector<Action>{act::LoadExampleTrace{}}; }, true},
        {"Enter Studio", "rtsp://cam.local/live", [](auto& f) { f.tap("Enter Studio"); }, none,
         true},
        {"LAN card", "", [](auto& f) { f.tap("Discover LAN Cameras (ONVIF)"); },
         [](const ViewState&) { return std::vector<Action>{act::ScanLan{}}; }, true},
        {"file card", "", [](auto& f) { f.tap("Open PCAP / .odsession"); },
         [](const ViewState&) { return std::vector<Action>{act::OpenCaptureDialog{}}; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        f.draft.probe_url = c.url;
        f.draft.probe_username = "viewer";
        f.draft.probe_transport = Transport::Udp;
        f.runs(2);
        c.act(f);
        EXPECT_EQ(f.actions, c.expected(f.draft));
        EXPECT_EQ(f.draft.show_startup, !c.closes);
        f.run();
        EXPECT_EQ(f.shown("Enter Studio"), !c.closes);
    }
}

TEST(StartupDialog, PrimaryButtonsNeedANonBlankUrl) {
    for (const std::string url : {"", " \t ", "rtsp://cam/"}) {
        DialogFixture f;
        f.draft.probe_url = url;
        f.runs(2);
        const bool ready = url == "rtsp://cam/";
        EXPECT_EQ(f.enabled("Watch Live"), ready) << url;
        EXPECT_EQ(f.enabled("Run Probe"), ready) << url;
        f.tap("Watch Live");
        f.tap("Run Probe");
        EXPECT_EQ(f.draft.show_startup, !ready);
    }
}

TEST(StartupDialog, TransportChipStepsThroughTheThree) {
    DialogFixture f;
    f.runs(2);
    for (const auto& [label, next] :
         {std::pair{"Auto TCP+UDP", Transport::Tcp}, std::pair{"TCP", Transport::Udp},
          std::pair{"UDP", Transport::AutoDual}}) {
        f.tap(label);
        EXPECT_EQ(f.draft.probe_transport, next);
        EXPECT_TRUE(f.actions.empty());
        EXPECT_TRUE(f.draft.show_startup);
        f.run();
    }
}

TEST(StartupDialog, RecentSourcesListTheFirstFour) {
    DialogFixture f;
    using settings::SourceKind;
    f.settings.recent_sources = {
        {SourceKind::LiveUrl, "Gate camera", "rtsp://10.0.0.5/gate", Transport::Tcp},
        {SourceKind::PcapFile, "lobby.pcap", "/captures/lobby.pcap", Transport::AutoDual},
        {SourceKind::SessionFile, "old.odsession", "/captures/old.odsession", Transport::Udp},
        {SourceKind::LiveUrl, "Yard", "rtsp://10.0.0.6/yard", Transport::Udp},
        {SourceKind::LiveUrl, "Fifth", "rtsp://10.0.0.7/", Transport::Udp},
        {SourceKind::LiveUrl, "Sixth", "rtsp://10.0.0.8/", Transport::Udp},
        {SourceKind::LiveUrl, "Seventh", "rtsp://10.0.0.9/", Transport::Udp},
        {SourceKind::LiveUrl, "Eighth", "rtsp://10.0.0.10/", Transport::Udp},
    };
    f.draft.probe_url = "rtsp://typed/";
    f.draft.probe_password = "for-typed";
    f.runs(2);
    EXPECT_TRUE(f.shown("Recent Cameras & Captures"));
    for (const std::string_view label : {"Gate camera", "lobby.pcap", "old.odsession", "Yard"})
        EXPECT_TRUE(f.shown(label)) << label;
    for (const std::string_view label : {"Fifth", "Sixth", "Seventh", "Eighth"})
        EXPECT_FALSE(f.shown(label)) << label;

    f.tap("Gate camera");
    EXPECT_EQ(f.draft.probe_url, "rtsp://10.0.0.5/gate");
    EXPECT_EQ(f.draft.probe_transport, Transport::Tcp);
    ASSERT_EQ(f.actions.size(), 1U);
    const auto* start = std::get_if<act::StartProbe>(&f.actions[0]);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->config.url, "rtsp://10.0.0.5/gate");
    EXPECT_EQ(start->config.transport, Transport::Tcp);
    EXPECT_EQ(start->config.password, "") << "a password typed for another server stays behind";
    EXPECT_EQ(f.draft.probe_password, "");
    EXPECT_FALSE(f.draft.show_startup);

    // A recent camera on the server the form points at keeps the password.
    DialogFixture same;
    same.settings.recent_sources = f.settings.recent_sources;
    same.draft.probe_url = "rtsp://10.0.0.5/other";
    same.draft.probe_password = "for-gate";
    same.runs(2);
    same.tap("Gate camera");
    ASSERT_EQ(same.actions.size(), 1U);
    EXPECT_EQ(std::get<act::StartProbe>(same.actions[0]).config.password, "for-gate");

    DialogFixture g;
    g.settings.recent_sources = f.settings.recent_sources;
    g.runs(2);
    g.tap("old.odsession");
    EXPECT_EQ(g.actions, std::vector<Action>{act::OpenCapturePath{"/captures/old.odsession"}});

    DialogFixture none;
    none.runs(2);
    EXPECT_FALSE(none.shown("Recent Cameras & Captures"));
}

TEST(StartupDialog, WidthsFollowTheDensity) {
    EXPECT_EQ(transport_chip_width(40.0F, true), 116.0F);
    EXPECT_EQ(transport_chip_width(100.2F, true), 125.0F);
    EXPECT_EQ(transport_chip_width(100.2F, false), 119.0F);
    EXPECT_EQ(startup_button_width(60.0F, true), 118.0F);
    EXPECT_EQ(startup_button_width(80.2F, true), 127.0F);
    EXPECT_EQ(startup_button_width(80.2F, false), 119.0F);

    for (const bool comfortable : {true, false}) {
        SCOPED_TRACE(comfortable);
        gui::testing::Harness h;
        h.screen = {1380.0F, 860.0F};
        ecomp::install_fonts(h.ctx);
        ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
        ShellFixture s;
        ViewState draft = application::initial_view_state(s.settings, false);
        draft.probe_url = "rtsp://cam/";
        ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
        tokens.comfortable = comfortable;
        std::vector<Action> actions;
        const auto draw = [&](gui::Ui& ui) {
            ecomp::apply_theme(tokens, ui);
            show_startup_dialog(ui, s.snapshot(), draft, actions);
        };
        h.settle(draw, 3);
        const auto& log = h.ctx.accessibility();
        gui::Rect watch, probe, chip, url;
        for (const gui::AccessNode& n : log.nodes()) {
            const std::string_view label = log.text(n.label);
            if (label == "Watch Live") watch = n.rect;
            if (label == "Run Probe") probe = n.rect;
            if (label == "Auto TCP+UDP") chip = n.rect;
            if (n.role == gui::Role::TextInput) url = n.rect;
        }
        const float font = empty_state::label_metrics(comfortable).font_size;
        EXPECT_EQ(watch.width(),
                  startup_button_width(std::max(empty_state::label_width(h.ctx, "Watch Live", font),
                                                empty_state::label_width(h.ctx, "Run Probe", font)),
                                       comfortable));
        EXPECT_EQ(probe.width(), watch.width());
        EXPECT_EQ(chip.width(),
                  transport_chip_width(empty_state::label_width(h.ctx, "Auto TCP+UDP", font),
                                       comfortable));
        EXPECT_LT(url.max.x, chip.min.x);
        // Watch Live sits at the right end, Run Probe to its left.
        EXPECT_LT(probe.max.x, watch.min.x);
    }
}

// The frame in which a dialog first appears is drawn twice, the first pass
// thrown away; the click that opened it counts once, the text typed before
// stays, and what is typed and clicked in it afterwards counts once.
TEST(StartupDialog, MeasuringPassKeepsClicksAndTextOnce) {
    DialogFixture f;
    f.draft.show_startup = false;
    f.draft.probe_url = "rtsp://typed.example/a";
    f.runs(2);
    f.tap("File");
    f.run();
    f.tap("Quick Connect...");
    EXPECT_TRUE(f.draft.show_startup);
    EXPECT_TRUE(f.actions.empty());
    f.run();
    EXPECT_TRUE(f.shown("Enter Studio"));
    EXPECT_EQ(f.draft.probe_url, "rtsp://typed.example/a");

    f.type_url("/b");
    EXPECT_EQ(f.draft.probe_url, "rtsp://typed.example/a/b");
    f.tap("Run Probe");
    ASSERT_EQ(f.actions.size(), 1U);
    EXPECT_EQ(std::get<act::StartProbe>(f.actions[0]).config.url, "rtsp://typed.example/a/b");
    EXPECT_FALSE(f.draft.show_startup);
}

TEST(Preferences, ThemeAndLanguageActAtOnceAndTheDialogStays) {
    struct Case {
        std::string_view button;
        Action action;
    };
    const Case cases[] = {
        {"Light", act::SetTheme{settings::ThemePreference::Light}},
        {"System", act::SetTheme{settings::ThemePreference::System}},
        {"日本語", act::SetLanguage{"ja"}},
        {"繁體中文", act::SetLanguage{"zh-TW"}},
        {"Русский", act::SetLanguage{"ru"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        DialogFixture f;
        f.draft.active_modal = ActiveModal::Settings;
        f.runs(2);
        f.tap(c.button);
        EXPECT_EQ(f.actions, std::vector<Action>{c.action});
        EXPECT_EQ(f.draft.active_modal, ActiveModal::Settings);
    }
}

TEST(Preferences, SelectionsFollowTheSettingsAndTheCopies) {
    struct Case {
        std::string code;
        std::string_view selected;
    };
    for (const Case& c : {Case{"zh-TW", "繁體中文"}, Case{"  ZH-cn ", "简体中文"},
                          Case{"xx-YY", "English"}, Case{"", "English"}}) {
        SCOPED_TRACE(c.code);
        DialogFixture f;
        f.settings.language_code = c.code;
        f.settings.theme = settings::ThemePreference::Light;
        f.draft.active_modal = ActiveModal::Settings;
        f.draft.pref_user_agent = probe::UserAgentPreset::FfmpegLavf;
        f.runs(2);
        for (const LanguageChoice& l : language_choices())
            EXPECT_EQ(f.selected(l.label), l.label == c.selected) << l.label;
        EXPECT_TRUE(f.selected("Light"));
        EXPECT_FALSE(f.selected("Dark"));
        EXPECT_TRUE(f.selected("FFmpeg (Lavf)"));
        EXPECT_FALSE(f.selected("Ondrel"));
    }
}

TEST(Preferences, TransportClickShowsOnLaterButtonsAndSavesWithTheCopies) {
    DialogFixture f;
    f.draft.active_modal = ActiveModal::Settings;
    f.draft.pref_timeout_ms = 4000;
    f.draft.pref_duration_secs = 7;
    f.draft.pref_transport = Transport::Udp;
    f.runs(2);
    // In the clicking pass the buttons after the clicked one already show
    // the new choice.
    f.tap("Auto TCP+UDP");
    EXPECT_EQ(f.draft.pref_transport, Transport::AutoDual);
    EXPECT_FALSE(f.selected("UDP"));
    f.tap("TCP");
    EXPECT_TRUE(f.actions.empty());
    EXPECT_EQ(f.draft.pref_transport, Transport::Tcp);
    f.run();
    EXPECT_TRUE(f.selected("TCP"));
    EXPECT_FALSE(f.selected("Auto TCP+UDP"));

    // Escape keeps the copy in the view state and sends nothing.
    f.press(gui::Key::Escape);
    EXPECT_TRUE(f.actions.empty());
    EXPECT_EQ(f.draft.active_modal, ActiveModal::None);
    EXPECT_EQ(f.draft.pref_transport, Transport::Tcp);
    EXPECT_EQ(f.draft.probe_transport, Transport::AutoDual);

    // Reopened, Apply & Save sends what the copies hold.
    f.draft.active_modal = ActiveModal::Settings;
    f.runs(2);
    f.tap("Apply & Save");
    const Action saved =
        act::SavePreferences{4000, 7, probe::UserAgentPreset::Ondrel, Transport::Tcp};
    EXPECT_EQ(f.actions, std::vector<Action>{saved});
    EXPECT_EQ(f.draft.active_modal, ActiveModal::None);
}

TEST(Preferences, UnchangedApplyAndSaveStillSaves) {
    DialogFixture f;
    f.draft.active_modal = ActiveModal::Settings;
    f.runs(2);
    f.tap("Apply & Save");
    const Action saved = act::SavePreferences{f.draft.pref_timeout_ms, f.draft.pref_duration_secs,
                                              f.draft.pref_user_agent, f.draft.pref_transport};
    EXPECT_EQ(f.actions, std::vector<Action>{saved});
}

TEST(Preferences, SlidersStepInsideTheirRanges) {
    struct Case {
        std::string_view slider;
        std::uint32_t start;
        gui::Key key;
        std::string shown;
    };
    const Case cases[] = {
        {"Connect / Control Timeout (ms)", 4000, gui::Key::ArrowRight, "4500 ms"},
        {"Connect / Control Timeout (ms)", 4000, gui::Key::ArrowLeft, "3500 ms"},
        {"Connect / Control Timeout (ms)", 4000, gui::Key::End, "15000 ms"},
        {"Connect / Control Timeout (ms)", 4000, gui::Key::Home, "1000 ms"},
        {"Connect / Control Timeout (ms)", 15000, gui::Key::ArrowRight, "15000 ms"},
        {"Probe Capture Window (seconds)", 10, gui::Key::ArrowRight, "11 s"},
        {"Probe Capture Window (seconds)", 1, gui::Key::ArrowLeft, "1 s"},
        {"Probe Capture Window (seconds)", 10, gui::Key::End, "30 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + c.shown);
        DialogFixture f;
        f.draft.active_modal = ActiveModal::Settings;
        f.runs(2);
        // A click focuses the slider (and moves it); the value is then set
        // back before the key steps it.
        const gui::Rect r = f.rect_of(c.slider);
        f.h.click(r.center());
        f.run();
        if (c.slider.starts_with("Connect")) {
            f.draft.pref_timeout_ms = c.start;
        } else {
            f.draft.pref_duration_secs = static_cast<std::uint16_t>(c.start);
        }
        f.run();
        f.press(c.key);
        EXPECT_EQ(f.value_of(c.slider), c.shown);
        EXPECT_TRUE(f.actions.empty());
    }
}

// Each slider is its row's next item after the label, one item spacing
// away, whatever its value text ("4 s" or "4000 ms") makes it measure.
TEST(Preferences, EachSliderFollowsItsLabel) {
    DialogFixture f;
    f.draft.active_modal = ActiveModal::Settings;
    f.draft.pref_duration_secs = 4;
    f.draft.pref_timeout_ms = 4000;
    f.runs(2);
    std::vector<float> gaps;
    for (const std::string_view label :
         {"Probe Capture Window (seconds)", "Connect / Control Timeout (ms)"}) {
        std::optional<gui::Rect> text;
        std::optional<gui::Rect> slider;
        const auto& log = f.h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) != label) continue;
            (n.role == gui::Role::Slider ? slider : text) = n.rect;
        }
        ASSERT_TRUE(text && slider) << label;
        EXPECT_NEAR(slider->center().y, text->center().y, 0.5F) << label;
        gaps.push_back(slider->min.x - text->max.x);
    }
    EXPECT_GE(gaps[0], 0.0F);
    EXPECT_LE(gaps[0], 12.0F);
    EXPECT_FLOAT_EQ(gaps[0], gaps[1]);
}

TEST(About, ShowsVersionTaglineNoticesAndOpensTheLink) {
    DialogFixture f;
    f.notices = "Ondrel \u2014 Open-source notices\n\nfmt 9.1.0 \u2014 MIT\n";
    f.draft.active_modal = ActiveModal::About;
    f.runs(2);
    EXPECT_TRUE(f.shown(f.notices));
    EXPECT_TRUE(f.shown("v1.0.8 \u00B7 Vardle Software"));
    EXPECT_TRUE(f.shown("RTSP/ONVIF Multi-Camera Monitor & Broadcast Diagnostics"));
    EXPECT_TRUE(
        f.shown("Fully local native application \u00B7 Zero cloud accounts \u00B7 "
                "Auto-redacted exports"));
    const gui::AccessNode* link = f.find(kMakerPageUrl);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role, gui::Role::Link);
    f.tap(kMakerPageUrl);
    EXPECT_EQ(f.output.open_urls, std::vector<std::string>{std::string(kMakerPageUrl)});
    EXPECT_TRUE(f.actions.empty());
    EXPECT_EQ(f.draft.active_modal, ActiveModal::About);
}

}  // namespace
}  // namespace ondrel::shell::testing
