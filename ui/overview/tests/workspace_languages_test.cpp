// The analysis workspaces in every language at the largest and the smallest
// window, drawn by the real window over the headless harness: no text of the
// Diagnosis, GOP & codec or Wire & RTP workspace is cut by its clip, runs past
// its card, tile, badge or button, or lies over another text, from the top of
// each page to its bottom.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "ondrel/application/status_texts.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/layout_check.hpp"

namespace ondrel::overview {
namespace {

namespace act = application::actions;
using application::WorkspaceTab;

// Title bar and toolbar above the workspace, status bar below it: the
// window's own chrome, checked with the window.
constexpr float kWorkspaceTop = 44.0F + 46.0F;
constexpr float kStatusBarHeight = 29.0F;
// The GOP chart's plot starts this far into its block.
constexpr float kGopPlotLeft = 44.0F;
// The scope's plot keeps this far from its block's sides.
constexpr float kScopePlotSide = 48.0F;

model::StreamSession capture(std::string_view name) {
    auto session =
        capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/" + std::string(name));
    EXPECT_TRUE(session.has_value()) << name;
    return session ? std::move(*session) : model::StreamSession{};
}

// A live probe that got no further than the camera's refusal: no packet,
// no frame, no SDP track.
model::StreamSession zero_packets() {
    model::StreamSession session;
    session.source = model::ProbeSource::LiveRtsp{
        "rtsp://192.168.1.64:554/Streaming/Channels/101", model::Transport::Udp, "Ondrel", {}};
    session.transport_used = "UDP";
    return session;
}

class WorkspaceLanguages : public application::testing::AppFixture,
                           public ::testing::WithParamInterface<std::string_view> {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        draw = [](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
            return shell::show_main_window(ui, s, d);
        };
        step();
        app->view.show_startup = false;
    }
    // One frame with the harness's scripted input.
    void step() {
        h->frame([this](gui::Ui& ui) { app->update(ui); });
    }
    void settle() {
        for (int i = 0; i < 3; ++i) step();
    }

    [[nodiscard]] gui::Rect workspace() const {
        return {{0.0F, kWorkspaceTop}, {h->screen.x, h->screen.y - kStatusBarHeight}};
    }
    // The offences of the workspace as it shows now; `expect` are texts it
    // must show.
    [[nodiscard]] std::vector<std::string> offences(std::vector<std::string> expect = {}) const {
        gui::testing::LayoutCheck check;
        check.region = workspace();
        check.expect = std::move(expect);
        return gui::testing::layout_offences(h->ctx.shape_log(), check);
    }
    // The workspace's texts and where they are: they stop changing at the
    // page's end.
    [[nodiscard]] std::vector<std::pair<std::string, gui::Vec2>> page_texts() const {
        std::vector<std::pair<std::string, gui::Vec2>> out;
        const gui::ShapeLog& log = h->ctx.shape_log();
        for (const std::uint32_t i : log.paint_order()) {
            for (const auto& s : log.layers()[i].shapes) {
                const auto* t = std::get_if<gui::TextShape>(&s.shape);
                if (t != nullptr && workspace().contains(t->pos)) {
                    out.emplace_back(log.text(t->text), t->pos);
                }
            }
        }
        return out;
    }
    void select_in_inspectors() {
        const model::StreamSession& session = app->session;
        application::ViewState& view = app->view;
        const auto& frames = session.access_units;
        if (!frames.empty()) {
            const auto lost = std::find_if(frames.begin(), frames.end(),
                                           [](const auto& f) { return f.local_loss; });
            const auto& frame = lost != frames.end() ? *lost : frames[frames.size() / 2];
            view.selected_frame = frame.index;
            if (!frame.packet_ids.empty()) view.selected_packet = frame.packet_ids.front();
        }
        if (!view.selected_packet && !session.rtp_packets.empty()) {
            view.selected_packet = session.rtp_packets[session.rtp_packets.size() / 2].id;
        }
        if (!session.messages.empty()) view.selected_message = session.messages.back().id;
    }
    // Hovering a GOP chart writes the frame under the pointer into its
    // caption line; hovering the scope shows a read-out box over its first
    // and its last sample, at the plot's edges.
    void check_chart_hovers() {
        const std::string_view scope = i18n::product_catalog(h->ctx).lookup("ov.scope_title");
        std::vector<std::pair<gui::Rect, bool>> charts;
        const gui::AccessibilityLog& log = h->ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (n.role == gui::Role::Image && workspace().contains(n.rect.min) &&
                workspace().contains(n.rect.max)) {
                charts.emplace_back(n.rect, log.text(n.label) == scope);
            }
        }
        const auto hover = [&](gui::Vec2 at, std::vector<std::string> expect = {}) {
            SCOPED_TRACE(fmt::format("hovering ({}, {})", at.x, at.y));
            h->move(at);
            step();
            step();
            for (const std::string& offence : offences(expect)) ADD_FAILURE() << offence;
        };
        for (const auto& [chart, is_scope] : charts) {
            if (is_scope) {
                // The read-out shows, cut with "…" after its rate in a
                // narrow column.
                hover({chart.min.x + kScopePlotSide + 1.0F, chart.center().y}, {" kbps · "});
                hover({chart.max.x - kScopePlotSide - 1.0F, chart.center().y}, {" kbps · "});
                continue;
            }
            // Across the plot: its first and last frames, and the example
            // trace's lost (14th of 64) and corrupted frames, whose
            // descriptions end in a translated badge.
            for (const float at : {0.01F, 0.23F, 0.3F, 0.99F}) {
                hover({chart.min.x + kGopPlotLeft + at * (chart.width() - kGopPlotLeft - 12.0F),
                       chart.center().y});
            }
        }
    }
    // Checks the page from its top to its end, a screenful at a time, with
    // the wheel over the page's own scroll bar; its top shows `top`.
    void check_whole_page(const std::string& top) {
        const gui::Vec2 over_bar{h->screen.x - 14.0F, kWorkspaceTop + 40.0F};
        const float screen_step = h->screen.y - kWorkspaceTop - kStatusBarHeight - 40.0F;
        const auto wheel = [&](float by) {
            h->move(over_bar);
            step();
            h->pending.emplace_back(gui::WheelEvent{{0.0F, by}, {}});
            settle();
        };
        wheel(1.0e5F);  // the page keeps its place from the last case
        for (int screenful = 0; screenful < 6; ++screenful) {
            SCOPED_TRACE(fmt::format("screenful {}", screenful));
            std::vector<std::string> expect;
            if (screenful == 0) expect.push_back(top);
            for (const std::string& offence : offences(expect)) ADD_FAILURE() << offence;
            const auto before = page_texts();
            check_chart_hovers();
            wheel(-screen_step);
            if (page_texts() == before) return;
        }
        ADD_FAILURE() << "the page did not end";
    }
};

TEST_P(WorkspaceLanguages, NoTextLeavesItsBoxAtEitherSize) {
    // With `select`, the inspectors show a frame (a lost one where there is
    // one), one of its packets and the last RTSP message; with `rtcp` the
    // packet table lists RTCP; with `pinned` a baseline is pinned, which adds
    // the verdict's A/B button (a live probe also has Watch).
    const struct {
        const char* name;
        model::StreamSession session;
        bool select = false;
        bool rtcp = false;
        bool pinned = false;
    } sessions[] = {
        {"example trace", diagnosis::build_example_session()},
        {"example trace, selected", diagnosis::build_example_session(), true},
        {"UDP capture", capture("h264-udp.pcapng"), true},
        {"UDP capture with loss", capture("h264-udp-loss.pcap"), true, true},
        {"H.265 over TCP", capture("h265-tcp-interleaved.pcap"), true},
        {"digest authentication", capture("h264-digest-auth.pcap")},
        {"RTP without RTSP", capture("h264-udp-no-rtsp.pcap"), true},
        {"zero packets", zero_packets(), true, true, true},
    };
    // The table holds a verdict and findings of every severity.
    std::set<model::Severity> severities;
    for (const auto& s : sessions) {
        severities.insert(diagnosis::diagnose_session(s.session).severity);
        for (const auto& f : s.session.findings) severities.insert(f.severity);
    }
    EXPECT_EQ(severities.size(), 4U);

    constexpr std::array<gui::Vec2, 2> kSizes{{{1380.0F, 860.0F}, {980.0F, 620.0F}}};
    // Each page is known by the title at its top, in the language asked for
    // (not the one the window went on with); a title cut with "…" in a narrow
    // column still shows its start.
    const struct {
        const char* name;
        WorkspaceTab tab;
        std::string_view top;
    } kTabs[] = {{"Diagnosis", WorkspaceTab::Overview, "ov.kpi_video"},
                 {"GOP & codec", WorkspaceTab::Gop, "gop.title"},
                 {"Wire & RTP", WorkspaceTab::Wire, "wire.rtsp_title"}};
    const ecomp::CatalogRef catalog{i18n::product_catalog_entries(),
                                    i18n::product_catalog_translations(),
                                    application::parse_language_code(GetParam())};
    (void)app->dispatch_action(act::SetLanguage{std::string(GetParam())}, h->ctx);
    for (const auto& s : sessions) {
        app->apply_session(s.session);
        if (s.select) select_in_inspectors();
        app->view.show_rtcp = s.rtcp;
        if (s.pinned) app->baseline = diagnosis::build_sample_baseline();
        for (const gui::Vec2 size : kSizes) {
            h->screen = size;
            for (const auto& t : kTabs) {
                SCOPED_TRACE(
                    fmt::format("{}, {}, {} at {}×{}", GetParam(), s.name, t.name, size.x, size.y));
                app->active_tab = t.tab;
                settle();
                check_whole_page(std::string(gui::testing::text_start(catalog.lookup(t.top), 8)));
            }
        }
    }
}

// The directory's ten languages: the longest texts (de, fr, es, pt, ru) and
// the tallest (zh-CN, zh-Hant, ja, ko).
INSTANTIATE_TEST_SUITE_P(EveryLanguage, WorkspaceLanguages,
                         ::testing::Values("en", "zh-CN", "zh-Hant", "ja", "ko", "de", "fr", "es",
                                           "pt", "ru"),
                         [](const ::testing::TestParamInfo<std::string_view>& param) {
                             std::string name(param.param);
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace ondrel::overview
