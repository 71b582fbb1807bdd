// The Diagnosis page drawn by the real application over the headless
// harness: what it paints of the example trace, and what its clicks do once
// the application has performed them.
#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "ondrel/analysis/gop_chart.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/overview/overview_model.hpp"
#include "ondrel/overview/overview_workspace.hpp"

namespace ondrel::overview {
namespace {

namespace act = application::actions;
using application::Action;
using application::WorkspaceTab;

// Runs the application with a draw callback that shows the page and notes its actions. start_page
// comes first, then a session, then settle; after that the helpers read the last frame's shape log
// and accessibility log. Clicks go in through the harness's pending input, and `drawn` and
// `copied` carry their outcome out.
class OverviewPage : public application::testing::AppFixture {
  protected:
    void start_page(ecomp::ThemeTokens theme = ecomp::ThemeTokens::dark_preset()) {
        tokens = theme;
        start();
        // Tall enough for the whole page, so that every card takes clicks.
        h->screen = {1380.0F, 1500.0F};
        ecomp::install_fonts(h->ctx);
        ecomp::add_font_catalog(h->ctx, i18n::product_catalog_tables());
        // The callback holds `this`, so it reads `tokens` afresh in each pass. The list it returns
        // is what the application performs; the copy in `drawn` is for the tests.
        draw = [this](gui::Ui& ui, const application::AppSnapshot& snapshot,
                      application::ViewState& draft) {
            ecomp::apply_theme(tokens, ui);
            std::vector<Action> actions;
            show_overview_workspace(ui, snapshot, draft, actions);
            // A pass about to be discarded is laid out again, so only a kept one may set `drawn`.
            // It replaces the list even with an empty one, so a click's actions last until the
            // next kept pass.
            if (!ui.ctx().will_discard()) drawn = actions;
            return actions;
        };
    }
    void load_example() {
        perform_keep_draw({act::LoadExampleTrace{}});
        settle();
    }
    // Performs the actions without dropping the page's own drawing.
    void perform_keep_draw(std::vector<Action> actions) {
        // Copied before perform runs and put back after it: with another callback left in place,
        // later frames would neither show the page nor refresh `drawn`.
        const application::testing::Draw page = draw;
        perform(std::move(actions));
        draw = page;
    }
    // One frame with the harness's pending input.
    gui::FrameOutput step() {
        gui::RawInput in;
        in.time = h->time;
        in.screen_size = h->screen;
        in.events = std::move(h->pending);
        // A moved-from vector holds unspecified contents, so it is cleared; otherwise a click
        // might be delivered again in the next frame.
        h->pending.clear();
        h->time += 1.0 / 60.0;
        return h->ctx.run(std::move(in), [this](gui::Ui& ui) { app->update(ui); });
    }
    // The first of the four frames takes any pending input, the others run without. Kept passes
    // overwrite `drawn`, so a click's actions must be copied before settling.
    void settle() {
        for (int i = 0; i < 4; ++i) (void)step();
    }

    // Flattens the layers in paint order, so a shape later in the list lies over an earlier one
    // and front() of a filtered list is the first painted.
    [[nodiscard]] std::vector<gui::Shape> shapes() const {
        std::vector<gui::Shape> out;
        const gui::ShapeLog& log = h->ctx.shape_log();
        for (const std::uint32_t i : log.paint_order()) {
            for (const auto& s : log.layers()[i].shapes) out.push_back(s.shape);
        }
        return out;
    }
    [[nodiscard]] std::vector<gui::RectShape> rects(
        const std::function<bool(const gui::RectShape&)>& keep) const {
        std::vector<gui::RectShape> out;
        for (const auto& s : shapes()) {
            if (const auto* r = std::get_if<gui::RectShape>(&s); r != nullptr && keep(*r)) {
                out.push_back(*r);
            }
        }
        return out;
    }
    // One entry for each text shape, with its string looked up in the shape log. A text that was
    // wrapped or cut therefore appears as it was painted, not as it was passed in.
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : shapes()) {
            if (const auto* t = std::get_if<gui::TextShape>(&s)) {
                out.emplace_back(h->ctx.shape_log().text(t->text));
            }
        }
        return out;
    }
    // Needs the whole string of one text shape to be equal: a prefix, a wrapped row or a cut text
    // does not count.
    [[nodiscard]] bool drew(std::string_view text) const {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Returns the first node with this label, of any role when `role` is empty, or null. The
    // pointer leads into the last frame's log, so look the node up again after a step.
    [[nodiscard]] const gui::AccessNode* node(std::string_view label,
                                              std::optional<gui::Role> role = {}) const {
        const auto& log = h->ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && (!role || n.role == *role)) return &n;
        }
        return nullptr;
    }
    [[nodiscard]] std::vector<gui::Rect> nodes_of(gui::Role role) const {
        std::vector<gui::Rect> out;
        for (const gui::AccessNode& n : h->ctx.accessibility().nodes()) {
            if (n.role == role) out.push_back(n.rect);
        }
        return out;
    }
    // Clicks at `p`; returns the actions the page appended in that frame.
    std::vector<Action> click_at(gui::Vec2 p) {
        h->click(p);
        const gui::FrameOutput out = step();
        // Both results are taken before settle, whose frames bring new output and overwrite
        // `drawn`.
        copied = out.copied_text;
        std::vector<Action> acted = drawn;
        settle();
        return acted;
    }
    std::vector<Action> click(std::string_view label) {
        const gui::AccessNode* n = node(label, gui::Role::Button);
        // A missing button fails the test here; the empty list returned then cannot pass for a
        // button that rightly appends no action.
        EXPECT_NE(n, nullptr) << "no button " << label;
        return n != nullptr ? click_at(n->rect.center()) : std::vector<Action>{};
    }

    ecomp::ThemeTokens tokens;
    std::vector<Action> drawn;  // of the last pass that was kept
    std::string copied;
};

TEST_F(OverviewPage, WithoutASessionOnlyTheEmptyStateShows) {
    start_page();
    settle();
    EXPECT_EQ(node("Copy Summary"), nullptr);
    EXPECT_FALSE(drew("Evidence-Backed Findings"));
    EXPECT_TRUE(drawn.empty());
}

TEST_F(OverviewPage, ExampleTraceVerdictTilesAndCards) {
    start_page();
    load_example();
    const model::StreamSession& s = app->session;
    const auto palette = analysis::analysis_palette(true);

    // The verdict box and its stripe, 4 wide, inset 1 and 6.
    const auto boxes = rects([&](const gui::RectShape& r) {
        return r.fill == tokens.surface_raised && r.corner_radius == gui::CornerRadius::same(10) &&
               r.stroke.color == tokens.border;
    });
    ASSERT_FALSE(boxes.empty());
    // Other cards may share this fill, radius and border, so the verdict box is known by being
    // painted first.
    const gui::Rect box = boxes.front().rect;
    const gui::Color32 stripe_colour = verdict_color(app->diagnosis.severity, tokens, palette);
    // Matching on x as well keeps out other marks in the same colour. The box starts at 16, so the
    // stripe must start at exactly 17, a sum a float holds without rounding.
    const auto stripes = rects([&](const gui::RectShape& r) {
        return r.fill == stripe_colour && r.corner_radius == gui::CornerRadius::same(2) &&
               r.rect.min.x == box.min.x + 1.0F;
    });
    ASSERT_EQ(stripes.size(), 1U);
    EXPECT_EQ(stripes[0].rect, verdict_stripe(box));
    EXPECT_EQ(box.min, (gui::Vec2{16.0F, 12.0F}));

    const std::string root = "Root Cause: " + app->diagnosis.root_cause;
    const std::string fix = "Recommended Fix: " + app->diagnosis.next_action;
    for (const std::string& text :
         {root, fix, std::string("142 ms"), std::string("0.97%"), std::string("6 lost"),
          std::string("UDP Blocked"), std::string("1920×1080"),
          boundary_name(app->diagnosis.boundary)}) {
        EXPECT_TRUE(drew(text)) << text;
    }
    // Every button of the header: a baseline came with the example, and it
    // is not a live probe.
    for (const char* label : {"Copy Summary", "A/B Compare", "Pin Baseline A"}) {
        EXPECT_NE(node(label, gui::Role::Button), nullptr) << label;
    }
    EXPECT_EQ(node("Watch", gui::Role::Button), nullptr);

    // At most five finding rows, each its own box.
    const auto rows = rects([&](const gui::RectShape& r) {
        return r.fill == tokens.surface && r.corner_radius == gui::CornerRadius::same(7);
    });
    // Three findings would need 3 rows; with eight the count stops at kMaxFindingsShown, five.
    EXPECT_EQ(rows.size(), std::min<std::size_t>(s.findings.size(), kMaxFindingsShown));
    ASSERT_FALSE(s.findings.empty());
    EXPECT_TRUE(drew(s.findings.front().title));

    // The preview's IDR bars in amber, the lost frames in red.
    EXPECT_FALSE(rects([&](const gui::RectShape& r) { return r.fill == palette.amber; }).empty());
    EXPECT_FALSE(rects([&](const gui::RectShape& r) { return r.fill == palette.red; }).empty());
    // The dual-transport card with its two legs.
    EXPECT_TRUE(drew("Auto Dual-Transport Proof (TCP vs UDP)"));
    EXPECT_TRUE(drew("TCP: " + s.dual_transport->tcp_status));
    EXPECT_TRUE(drew("UDP: " + s.dual_transport->udp_status));
    EXPECT_TRUE(drew(s.dual_transport->recommendation));
    // The first recipe and its command.
    ASSERT_FALSE(app->recipes.empty());
    EXPECT_TRUE(drew(app->recipes.front().title));
}

// The steps build on one another's state. Although the clicks change active_tab, the page stays on
// screen, because the callback draws it whatever tab is active.
TEST_F(OverviewPage, ClicksSelectAndSwitchThroughTheApplication) {
    start_page();
    load_example();

    // A ladder row opens the Wire tab with its message selected.
    const auto ladder_rows = nodes_of(gui::Role::ListItem);
    ASSERT_GT(ladder_rows.size(), 2U);
    auto acted = click_at(ladder_rows[2].center());
    EXPECT_EQ(acted, (std::vector<Action>{act::SetTab{WorkspaceTab::Wire}}));
    EXPECT_EQ(app->active_tab, WorkspaceTab::Wire);
    // The list above holds SetTab alone, so the selection reached the application through the
    // draft view state and not as an action.
    EXPECT_EQ(app->view.selected_message, "rtsp-4");

    // A bar of the preview opens the GOP tab at that frame.
    const gui::AccessNode* chart = nullptr;
    for (const gui::AccessNode& n : h->ctx.accessibility().nodes()) {
        if (n.role == gui::Role::Image &&
            h->ctx.accessibility().text(n.label).starts_with("Showing frames")) {
            chart = &n;
        }
    }
    ASSERT_NE(chart, nullptr);
    const auto& units = app->session.access_units;
    // The bar's place is worked out with gop_layout from the rectangle the page reported for its
    // chart. The range runs from 0 to the number of units, and the minimum of 1 keeps it from
    // being empty.
    const analysis::GopLayout layout =
        analysis::gop_layout(chart->rect, units, 0, std::max<std::uint64_t>(units.size(), 1));
    acted = click_at(analysis::gop_bar(layout, 14, units[14].total_bytes).bar.center());
    EXPECT_EQ(acted, (std::vector<Action>{act::SetTab{WorkspaceTab::Gop}}));
    EXPECT_EQ(app->active_tab, WorkspaceTab::Gop);
    EXPECT_EQ(app->view.selected_frame, units[14].index);

    // A recipe chip picks its recipe; Copy Command copies it as it is.
    EXPECT_TRUE(click("GStreamer").empty());
    ASSERT_EQ(app->recipes[3].tool, "GStreamer");
    EXPECT_EQ(app->view.selected_recipe, 3U);
    // The command wraps: its first row starts as the command does.
    const auto all = texts();
    // starts_with also holds for an empty or very short text, so rows of 8 bytes or fewer are not
    // taken as proof.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const std::string& t) {
        return t.size() > 8 && app->recipes[3].command.starts_with(t);
    }));
    acted = click("Copy Command");
    EXPECT_EQ(acted,
              (std::vector<Action>{act::CopyText{"GStreamer command", app->recipes[3].command}}));
    // `copied` comes from the output of the click's own frame, so the application has performed
    // CopyText before that frame ended.
    EXPECT_EQ(copied, app->recipes[3].command);

    // The header buttons.
    EXPECT_EQ(click("Copy Summary"), (std::vector<Action>{act::CopyDiagnosticSummary{}}));
    EXPECT_FALSE(copied.empty());
    EXPECT_TRUE(click("A/B Compare").empty());
    EXPECT_EQ(app->view.active_modal, application::ActiveModal::Compare);
    // The view now asks for the Compare modal, yet the button still takes the click, since the
    // callback draws the workspace alone.
    EXPECT_EQ(click("Pin Baseline A"), (std::vector<Action>{act::PinBaseline{}}));
    EXPECT_TRUE(app->baseline_pinned);
    // The example brought a baseline of its own, so the id is compared to show that pinning put
    // the present session in its place.
    EXPECT_EQ(app->baseline->session_id, app->session.session_id);
}

TEST_F(OverviewPage, RecipeChoicePastTheListShowsTheLastAndStaysAsChosen) {
    start_page();
    load_example();
    app->view.selected_recipe = 9;
    settle();
    const exports::ClientRecipe& last = app->recipes.back();
    EXPECT_TRUE(drew(last.title));
    const gui::AccessNode* chip = node(last.tool, gui::Role::Button);
    ASSERT_NE(chip, nullptr);
    // The page may limit the index it shows, but must not write the limited value back: 9 stays 9
    // although the last recipe is shown.
    EXPECT_EQ(app->view.selected_recipe, 9U);
    EXPECT_TRUE(click(app->recipes.front().tool).empty());
    EXPECT_EQ(app->view.selected_recipe, 0U);
}

TEST_F(OverviewPage, WatchOnlyForALiveProbe) {
    start_page();
    load_example();
    model::StreamSession capture = app->session;
    capture.source = model::ProbeSource::PacketCapture{"rtsp://cam/live.pcap", "pcap", 12};
    app->apply_session(capture);
    settle();
    EXPECT_EQ(node("Watch", gui::Role::Button), nullptr);

    model::StreamSession live = app->session;
    live.source = model::ProbeSource::LiveRtsp{"rtsp://10.0.0.8:554/live", model::Transport::Udp,
                                               "Ondrel", std::nullopt};
    app->apply_session(live);
    app->view.probe_username = "viewer";
    app->view.probe_password = "";
    settle();
    const auto acted = click("Watch");
    ASSERT_EQ(acted.size(), 1U);
    const auto& add = std::get<act::AddCamera>(acted[0]).request;
    // The address and transport are those of the live source, and the user name is the one set in
    // the view; the empty password is passed on as empty.
    EXPECT_EQ(add, (application::AddCameraRequest{"", "rtsp://10.0.0.8:554/live", "viewer", "",
                                                  std::nullopt, true, model::Transport::Udp}));
}

TEST_F(OverviewPage, HeadlineIsCutToOneLineWithTheWholeTextAsTooltip) {
    start_page();
    load_example();
    const std::string whole = app->diagnosis.headline;
    const gui::AccessNode* fits = node(whole, gui::Role::Label);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(h->ctx.tooltip(fits->id), std::nullopt);
    EXPECT_TRUE(drew(whole));

    std::string long_headline;
    // Twelve times 36 characters make 432, far too many for one line of a page 1380 wide.
    for (int i = 0; i < 12; ++i) long_headline += "UDP media blocked while TCP works · ";
    app->diagnosis.headline = long_headline;
    settle();
    // The accessible label keeps the whole headline although the painted text is cut, which is why
    // the node can be found by it.
    const gui::AccessNode* cut = node(long_headline, gui::Role::Label);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(h->ctx.tooltip(cut->id), long_headline);
    EXPECT_FALSE(drew(long_headline));
    // One line, ending in the ellipsis, left of the header's buttons.
    EXPECT_LE(cut->rect.height(), 24.0F);
    EXPECT_LT(cut->rect.max.x, node("Pin Baseline A", gui::Role::Button)->rect.min.x);
    const auto all = texts();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& t) {
        return t.starts_with("UDP media blocked") && t.ends_with("…");
    }));
}

TEST_F(OverviewPage, SessionWithoutMediaShowsEachCardsEmptyText) {
    start_page();
    model::StreamSession bare = diagnosis::build_example_session();
    bare.access_units.clear();
    bare.telemetry.clear();
    bare.handshake.clear();
    bare.findings.clear();
    bare.dual_transport.reset();
    app->apply_session(bare);
    // Emptied after apply_session, so that recipes made while applying the session cannot fill the
    // card again.
    app->recipes.clear();
    settle();
    for (const char* text : {"No video access units captured in this session.",
                             "No RTSP handshake messages captured yet.",
                             "Awaiting RTP media packets for live telemetry scope...",
                             "No protocol, network, or codec anomalies detected.",
                             "Tailored Verification & Pipeline Recipes"}) {
        EXPECT_TRUE(drew(text)) << text;
    }
    // This card has no empty text: without a dual-transport result it is left out altogether, and
    // Copy Command goes with the recipes.
    EXPECT_FALSE(drew("Auto Dual-Transport Proof (TCP vs UDP)"));
    EXPECT_EQ(node("Copy Command", gui::Role::Button), nullptr);
}

}  // namespace
}  // namespace ondrel::overview
