// Keys as xdotool, a password manager or a fast typist sends them: every
// event reaches the widget that has the focus once the events before it were
// applied, in order, whether the burst comes between two frames or spread
// over many. Each burst is checked both ways on the main window, by every
// field's text and the actions the frames appended.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

namespace act = application::actions;
using application::WorkspaceTab;
using gui::Key;

constexpr std::string_view kUrlHint = "rtsp://user:pass@192.168.1.100:554/stream";
constexpr std::string_view kUserHint = "Username";
constexpr std::string_view kPasswordHint = "Password (memory-only, never persisted)";
constexpr gui::Modifiers kCtrl{false, true, false, false};
constexpr gui::Modifiers kShift{false, false, true, false};
constexpr std::string_view kOld = "rtsp://127.0.0.1:9/old";

// The events of a burst, as the window hands them over.
using Burst = std::vector<gui::Event>;

void key(Burst& b, Key k, gui::Modifiers m = {}) {
    b.emplace_back(gui::KeyEvent{k, true, false, m});
    b.emplace_back(gui::KeyEvent{k, false, false, m});
}

// Text as a keyboard types it: a letter's or digit's key goes down, its
// character arrives, the key comes up; other characters have no key of ours.
void type(Burst& b, std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        Key k = Key::None;
        if (std::isalpha(u) != 0)
            k = static_cast<Key>(static_cast<int>(Key::A) + std::tolower(u) - 'a');
        if (std::isdigit(u) != 0) k = static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
        const gui::Modifiers m{false, false, std::isupper(u) != 0, false};
        if (k != Key::None) b.emplace_back(gui::KeyEvent{k, true, false, m});
        b.emplace_back(gui::TextEvent{std::string(1, c)});
        if (k != Key::None) b.emplace_back(gui::KeyEvent{k, false, false, m});
    }
}

struct Bursts : ShellFixture {
    std::vector<Action> appended;  // by every frame since the burst began

    void build(gui::Ui& ui) {
        application::ViewState d = draft;
        auto out = show_main_window(ui, snapshot(), d);
        if (ui.ctx().will_discard()) return;
        draft = std::move(d);
        appended.insert(appended.end(), out.begin(), out.end());
    }
    void step() {
        h.frame([this](gui::Ui& ui) { build(ui); });
    }
    // The frames the window draws on its own until the input is used up.
    int drain() {
        return h.frames_on_own([this](gui::Ui& ui) { build(ui); }, 400);
    }
    // Hands the burst over between two frames, or one event a frame.
    void give(const Burst& burst, bool spread) {
        if (spread) {
            for (const gui::Event& e : burst) {
                h.pending.push_back(e);
                step();
                (void)drain();
            }
        } else {
            h.pending.insert(h.pending.end(), burst.begin(), burst.end());
            step();
        }
        EXPECT_LT(drain(), 400) << "the frames never stopped";
    }
    bool focused(std::string_view label) const {
        const gui::AccessNode* n = find(label, gui::Role::TextInput);
        return n != nullptr && n->focused;
    }
};

std::vector<std::string> probe_urls(const std::vector<Action>& actions) {
    std::vector<std::string> urls;
    for (const Action& a : actions) {
        if (const auto* p = std::get_if<act::StartProbe>(&a)) urls.push_back(p->config.url);
    }
    return urls;
}

TEST(KeyBursts, EveryFieldGetsWhatWasTypedWhileItHadTheFocus) {
    struct Case {
        std::string_view name;
        bool strip;              // the credentials strip is open
        std::string_view field;  // clicked first; the caret is then put at the end
        Burst burst;
        std::string url;
        std::string user;
        std::string password;
        std::vector<std::string> probes;  // URLs of the probes asked for, in order
        std::string_view focus;           // the field that has the keyboard at the end
    };
    std::vector<Case> cases;
    {
        Burst b;
        key(b, Key::A, kCtrl);
        key(b, Key::Backspace);
        key(b, Key::Tab);
        key(b, Key::Tab, kShift);
        type(b, "rtsp://127.0.0.1:9/x");
        cases.push_back({"ctrl+a BackSpace Tab shift+Tab, typing",
                         false,
                         kUrlHint,
                         b,
                         "rtsp://127.0.0.1:9/x",
                         "",
                         "",
                         {},
                         kUrlHint});
    }
    {
        Burst b;
        key(b, Key::Tab);
        key(b, Key::Tab);
        key(b, Key::Tab, kShift);
        key(b, Key::Tab, kShift);
        type(b, "/y");
        cases.push_back({"Tab Tab shift+Tab shift+Tab, typing",
                         false,
                         kUrlHint,
                         b,
                         "rtsp://127.0.0.1:9/old/y",
                         "",
                         "",
                         {},
                         kUrlHint});
    }
    {
        Burst b;
        for (int round = 1; round <= 5; ++round) {
            key(b, Key::A, kCtrl);
            key(b, Key::Backspace);
            type(b, "rtsp://127.0.0.1:9/x" + std::to_string(round));
            key(b, Key::Tab);
            key(b, Key::Tab, kShift);
        }
        cases.push_back({"five rounds of ctrl+a BackSpace typing Tab shift+Tab",
                         false,
                         kUrlHint,
                         b,
                         "rtsp://127.0.0.1:9/x5",
                         "",
                         "",
                         {},
                         kUrlHint});
    }
    {
        Burst b;
        type(b, "/a");
        key(b, Key::Tab);
        key(b, Key::Tab, kShift);
        key(b, Key::A, kCtrl);
        type(b, "rtsp://127.0.0.1:9/sub");
        key(b, Key::Enter);
        cases.push_back({"/a Tab shift+Tab ctrl+a, typing, Return",
                         false,
                         kUrlHint,
                         b,
                         "rtsp://127.0.0.1:9/sub",
                         "",
                         "",
                         {"rtsp://127.0.0.1:9/sub"},
                         ""});
    }
    {
        Burst b;
        key(b, Key::A, kCtrl);
        type(b, "rtsp://127.0.0.1:9/new");
        cases.push_back(
            {"ctrl+a, typing", false, kUrlHint, b, "rtsp://127.0.0.1:9/new", "", "", {}, kUrlHint});
    }
    {
        Burst b;
        type(b, "/z");
        key(b, Key::Enter);
        cases.push_back({"Enter straight after typing",
                         false,
                         kUrlHint,
                         b,
                         "rtsp://127.0.0.1:9/old/z",
                         "",
                         "",
                         {"rtsp://127.0.0.1:9/old/z"},
                         ""});
    }
    {
        // Escape ends the edit and takes back what it typed; what follows
        // has no field to go to.
        Burst b;
        type(b, "admin");
        key(b, Key::Escape);
        type(b, "q");
        cases.push_back({"Escape in the credentials strip",
                         true,
                         kUserHint,
                         b,
                         std::string(kOld),
                         "",
                         "",
                         {},
                         ""});
    }
    {
        Burst b;
        type(b, "/u");
        key(b, Key::Tab);
        type(b, "Secret1");
        cases.push_back({"URL, Tab into the password field, typing",
                         true,
                         kUrlHint,
                         b,
                         "rtsp://127.0.0.1:9/old/u",
                         "",
                         "Secret1",
                         {},
                         kPasswordHint});
    }
    for (const Case& c : cases) {
        for (const bool spread : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (spread ? ", spread over frames" : ", one frame"));
            Bursts f;
            f.draft.show_startup = false;
            f.draft.show_auth_strip = c.strip;
            f.tab = WorkspaceTab::Overview;
            f.draft.probe_url = kOld;
            f.frames(2);
            f.click(c.field, gui::Role::TextInput);
            f.h.key(Key::End);
            f.step();
            (void)f.drain();
            ASSERT_TRUE(f.focused(c.field));
            f.appended.clear();

            f.give(c.burst, spread);
            EXPECT_EQ(f.draft.probe_url, c.url);
            EXPECT_EQ(f.draft.probe_username, c.user);
            EXPECT_EQ(f.draft.probe_password, c.password);
            EXPECT_EQ(probe_urls(f.appended), c.probes);
            EXPECT_EQ(f.appended.size(), c.probes.size());
            EXPECT_EQ(f.draft.show_auth_strip, c.strip);
            for (const std::string_view field : {kUrlHint, kUserHint, kPasswordHint}) {
                EXPECT_EQ(f.focused(field), field == c.focus) << field;
            }
        }
    }
}

}  // namespace
}  // namespace ondrel::shell::testing
