#include "ondrel/empty_state/no_session_empty_state.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/rtsp/redaction.hpp"
#include "ondrel/test_support/gui_harness.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::empty_state {
namespace {

namespace act = application::actions;
using application::Action;

TEST(EmptyStateSizes, ButtonWidthFollowsLabelsAndRoom) {
    struct Case {
        std::string_view name;
        float available;
        std::array<float, 3> labels;
        bool comfortable;
        float width;
    };
    const Case cases[] = {
        {"short labels, room for 140 each", 440.0F, {40, 50, 60}, true, 140.0F},
        {"short labels, wide", 2000.0F, {40, 50, 60}, true, 140.0F},
        {"a long label sets the width", 900.0F, {40, 150, 60}, true, 196.0F},
        {"compact adds 38.5, rounded up", 900.0F, {40, 150, 60}, false, 189.0F},
        {"narrow: a third of 340 less the gaps", 200.0F, {40, 150, 60}, true, 107.0F},
        {"narrow with short labels", 0.0F, {10, 10, 10}, true, 107.0F},
        {"limited by the room", 500.0F, {40, 250, 60}, true, 160.0F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(empty_state_button_width(c.available, c.labels, c.comfortable), c.width)
            << c.name;
    }
}

TEST(EmptyStateSizes, CardKeepsItsMinimumAreaAndMaximumWidth) {
    EXPECT_EQ(empty_state_card_size(200.0F, false), (gui::Vec2{312.0F, 184.0F}));
    EXPECT_EQ(empty_state_card_size(360.0F, true), (gui::Vec2{312.0F, 192.0F}));
    EXPECT_EQ(empty_state_card_size(500.0F, false), (gui::Vec2{452.0F, 184.0F}));
    EXPECT_EQ(empty_state_card_size(2000.0F, true), (gui::Vec2{580.0F, 192.0F}));
}

TEST(EmptyStateSizes, MinimumWidthsThatAreNotUsableCountAsZero) {
    EXPECT_EQ(usable_min_width(118.0F), 118.0F);
    EXPECT_EQ(usable_min_width(-3.0F), 0.0F);
    EXPECT_EQ(usable_min_width(std::numeric_limits<float>::infinity()), 0.0F);
    EXPECT_EQ(usable_min_width(std::numeric_limits<float>::quiet_NaN()), 0.0F);
}

TEST(ProbeProgressView, ReportsAreHeldInsideTheBar) {
    const std::string_view connecting = "Connecting stream…";
    EXPECT_EQ(probe_progress_view(nullptr, connecting), (ProbeProgressView{0.15F, connecting, 0}));
    const application::JobProgress at_zero{"PLAY", 0, 0.0F};
    const application::JobProgress at_one{"Capturing RTP", 480, 1.0F};
    const application::JobProgress silent{"", 12, 0.5F};
    EXPECT_EQ(probe_progress_view(&at_zero, connecting), (ProbeProgressView{0.02F, "PLAY", 0}));
    EXPECT_EQ(probe_progress_view(&at_one, connecting),
              (ProbeProgressView{0.99F, "Capturing RTP", 480}));
    EXPECT_EQ(probe_progress_view(&silent, connecting), (ProbeProgressView{0.5F, connecting, 12}));
}

// The empty state alone in a harness window, with the product's texts.
struct EmptyStateFixture {
    gui::testing::Harness h;
    model::StreamSession session = model::StreamSession::empty();
    diagnosis::DiagnosisSummary diagnosis;
    settings::Settings settings;
    std::unordered_map<std::string, live::CameraWatchStatus> watch;
    std::unordered_map<std::string, cameras::TextureId> textures;
    std::optional<application::JobProgress> progress;
    bool probe_running = false;
    application::ViewState draft = application::initial_view_state(settings, false);
    std::vector<Action> actions;  // of the last frame
    gui::Rect area;

    EmptyStateFixture() {
        h.screen = {1000.0F, 700.0F};
        area = gui::Rect{{0.0F, 0.0F}, {1000.0F, 700.0F}};
        ecomp::install_fonts(h.ctx);
        ecomp::add_font_catalog(h.ctx, i18n::product_catalog_tables());
    }

    void frame() {
        h.frame([this](gui::Ui& root) {
            application::AppSnapshot s =
                application::snapshot_of(session, diagnosis, settings, watch, textures);
            s.progress = progress ? &*progress : nullptr;
            s.probe_running = probe_running;
            gui::UiBuilder b;
            b.max_rect = area;
            b.layout = gui::Layout::top_down(gui::Align::Min);
            gui::Ui ui = root.new_child(std::move(b));
            actions.clear();
            show_no_session_empty_state(ui, s, draft, actions);
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    const gui::AccessNode* find(std::string_view label) const {
        const auto& log = h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label) return &n;
        }
        return nullptr;
    }
    std::vector<std::string> labels() const {
        const auto& log = h.ctx.accessibility();
        std::vector<std::string> out;
        for (const gui::AccessNode& n : log.nodes()) out.emplace_back(log.text(n.label));
        return out;
    }
    void click(std::string_view label) {
        const gui::AccessNode* n = find(label);
        ASSERT_NE(n, nullptr) << "no widget named " << label;
        h.click(n->rect.center());
        frame();
    }
};

TEST(NoSessionEmptyState, IdleButtonsAppendTheirActions) {
    struct Case {
        std::string_view url;
        std::string_view button;
        std::function<Action(const application::ViewState&)> expected;
    };
    const Case cases[] = {
        {"", "Live Wall", [](const auto&) { return Action{act::SetTab{}}; }},
        {" \t ", "Live Wall", [](const auto&) { return Action{act::SetTab{}}; }},
        {" rtsp://cam.local/stream ", "Run Probe",
         [](const auto& d) { return Action{act::StartProbe{transaction::build_probe_config(d)}}; }},
        {"", "Open PCAP", [](const auto&) { return Action{act::OpenCaptureDialog{}}; }},
        {"rtsp://cam/", "Load Example Trace",
         [](const auto&) { return Action{act::LoadExampleTrace{}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with URL '" + std::string(c.url) + "'");
        EmptyStateFixture f;
        f.draft.probe_url = std::string(c.url);
        f.frames(2);
        EXPECT_NE(f.find("No Stream Probe Loaded Yet"), nullptr);
        EXPECT_EQ(f.find(c.url.find("rtsp") != std::string_view::npos ? "Live Wall" : "Run Probe"),
                  nullptr);
        f.click(c.button);
        EXPECT_EQ(f.actions, std::vector<Action>{c.expected(f.draft)});
    }
}

// The description breaks between words only, at every card width: never
// inside ".odsession" or "rtsp://".
TEST(NoSessionEmptyState, DescriptionWrapsBetweenWords) {
    const std::string desc =
        "Paste an rtsp:// URL in the toolbar and click Probe, click Diagnose on any live "
        "camera tile, or open a PCAP/.odsession capture.";
    for (float width = 360.0F; width <= 640.0F; width += 8.0F) {
        SCOPED_TRACE(width);
        EmptyStateFixture f;
        f.area = gui::Rect{{0.0F, 0.0F}, {width, 700.0F}};
        f.frames(2);
        std::vector<std::pair<float, std::string>> rows;
        const gui::ShapeLog& log = f.h.ctx.shape_log();
        for (const auto index : log.paint_order()) {
            for (const auto& clipped : log.layers()[index].shapes) {
                const auto* t = std::get_if<gui::TextShape>(&clipped.shape);
                if (t == nullptr) continue;
                const std::string_view text = log.text(t->text);
                if (text.size() > 4 && desc.find(text) != std::string::npos)
                    rows.emplace_back(t->pos.y, std::string(text));
            }
        }
        std::sort(rows.begin(), rows.end());
        std::string joined;
        for (const auto& [y, text] : rows) joined += (joined.empty() ? "" : " ") + text;
        EXPECT_EQ(joined, desc);
    }
}

TEST(NoSessionEmptyState, ButtonsShareOneWidthCentredInTheCard) {
    struct Case {
        float width;
        bool compact;
    };
    for (const Case c : {Case{1000.0F, false}, Case{1000.0F, true}, Case{300.0F, false}}) {
        SCOPED_TRACE(c.width);
        EmptyStateFixture f;
        f.area.max.x = c.width;
        if (c.compact) {
            ecomp::ThemeTokens t = ecomp::ThemeTokens::dark_preset();
            t.comfortable = false;
            f.h.frame([&](gui::Ui& root) { ecomp::apply_theme(t, root); });
        }
        f.frames(2);
        const gui::AccessNode* wall = f.find("Live Wall");
        const gui::AccessNode* open = f.find("Open PCAP");
        const gui::AccessNode* example = f.find("Load Example Trace");
        ASSERT_TRUE(wall && open && example);
        EXPECT_EQ(wall->rect.width(), open->rect.width());
        EXPECT_GE(wall->rect.width(), c.width < 340.0F ? 107.0F : 140.0F);
        EXPECT_GE(example->rect.width(), wall->rect.width());
        EXPECT_FLOAT_EQ(open->rect.min.x - wall->rect.max.x, 10.0F);
        // The area is at least 360 wide, and the group sits at its centre.
        const float centre = std::max(c.width, 360.0F) / 2.0F;
        EXPECT_NEAR((wall->rect.min.x + example->rect.max.x) / 2.0F, centre,
                    std::max(example->rect.width() - wall->rect.width(), 1.0F));
    }
}

TEST(NoSessionEmptyState, ProgressBlockShowsTheProbesLastReport) {
    struct Case {
        std::string_view name;
        std::optional<application::JobProgress> report;
        std::string_view heading;
        std::string_view caption;
        std::string_view percent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no report yet", std::nullopt, "Run Live Probe", "Connecting stream…", "15"},
        {"fraction 0", application::JobProgress{"DESCRIBE", 0, 0.0F}, "Run Live Probe", "DESCRIBE",
         "2"},
        {"fraction 1", application::JobProgress{"Capturing", 480, 1.0F},
         "Run Live Probe \u00B7 480 RTP", "Capturing", "99"},
        {"empty message", application::JobProgress{"", 3, 0.5F}, "Run Live Probe \u00B7 3 RTP",
         "Connecting stream…", "50"},
        {"not a number", application::JobProgress{"PLAY", 0, nan}, "Run Live Probe", "PLAY", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyStateFixture f;
        f.probe_running = true;
        f.progress = c.report;
        f.draft.probe_url = "  rtsp://admin:hunter2@10.0.0.7:554/live  ";
        f.frames(2);
        EXPECT_NE(f.find(c.heading), nullptr);
        const gui::AccessNode* bar = f.find(c.caption);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->role, gui::Role::ProgressBar);
        ASSERT_TRUE(bar->value.has_value());
        EXPECT_EQ(f.h.ctx.accessibility().text(*bar->value), c.percent);
        EXPECT_EQ(f.find("No Stream Probe Loaded Yet"), nullptr);
        for (const std::string& label : f.labels()) {
            EXPECT_EQ(label.find("hunter2"), std::string::npos) << label;
            EXPECT_EQ(label.find("admin"), std::string::npos) << label;
        }
        EXPECT_NE(f.find(rtsp::sanitize_url("rtsp://admin:hunter2@10.0.0.7:554/live")), nullptr);
    }
}

TEST(NoSessionEmptyState, BlankUrlIsNotShownDuringAProbe) {
    EmptyStateFixture f;
    f.probe_running = true;
    f.draft.probe_url = "   ";
    f.frames(2);
    for (const std::string& label : f.labels()) EXPECT_EQ(label.find("rtsp"), std::string::npos);
}

TEST(NoSessionEmptyState, StopAppendsOneStopPerClick) {
    EmptyStateFixture f;
    f.probe_running = true;
    f.frames(2);
    const gui::AccessNode* stop = f.find("Stop");
    ASSERT_NE(stop, nullptr);
    EXPECT_GE(stop->rect.width(), 148.0F);
    f.click("Stop");
    EXPECT_EQ(f.actions, std::vector<Action>{Action{act::StopProbe{}}});
    f.frame();
    EXPECT_TRUE(f.actions.empty());
    f.click("Stop");
    EXPECT_EQ(f.actions, std::vector<Action>{Action{act::StopProbe{}}});
}

}  // namespace
}  // namespace ondrel::empty_state
