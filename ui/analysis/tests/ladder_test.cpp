/*
 * Checks the RTSP handshake ladder at two levels. Plain tests call the sizing, geometry and text
 * functions with tables of inputs, while the fixture draws the whole card through a chart harness
 * and reads back the shapes, texts and accessibility nodes of the frame. The drawing tests feed
 * the drawn background rectangle into ladder_geometry again, so expected positions follow wherever
 * the card put the block. Input goes in through the harness and takes a following draw before its
 * effect is read. A last test draws a session imported from a capture file.
 */
#include "ondrel/analysis/ladder.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart_fixture.hpp"
#include "ondrel/analysis/palette.hpp"
#include "ondrel/capture/capture_import.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::analysis {
namespace {

using model::HandshakeStep;
using model::Severity;
using testing::ChartHarness;

// Leaves the status code, offset and round trip as HandshakeStep sets them by default, so a test
// fills in just the ones it is about.
HandshakeStep step(std::string stage, std::string summary, std::string direction,
                   std::optional<std::string> message_id = std::nullopt) {
    HandshakeStep s;
    s.stage_label = std::move(stage);
    s.summary = std::move(summary);
    s.direction = std::move(direction);
    s.message_id = std::move(message_id);
    s.severity = Severity::Ok;
    return s;
}

// The wanted heights fit 34 points plus 33.5 per row, raised to the viewport less 4 when the rows
// need less. Nine rows give 34 + 301.5 = 335.5, past the 312 viewport; three give 134.5, so 200 -
// 4 = 196 wins. A NaN height falls back to the 200 minimum.
TEST(LadderSize, ViewportAndContent) {
    const struct {
        std::size_t n;
        float height;
        LadderSize want;
    } cases[] = {
        {9, 312.0F, {312.0F, 335.5F}},  // scrolls by 23.5
        {8, 312.0F, {312.0F, 308.0F}},  // 302 of rows fit in 308
        {3, 100.0F, {200.0F, 196.0F}},  // the viewport never goes below 200
        {3, NAN, {200.0F, 196.0F}},    {40, 312.0F, {312.0F, 1374.0F}},
    };
    for (const auto& c : cases) EXPECT_EQ(ladder_size(c.n, c.height), c.want) << c.n;
}

TEST(LadderGeometry, LifelinesAndLabelBudget) {
    const struct {
        float width;
        std::size_t budget;
    } cases[] = {{400.0F, 41}, {260.0F, 19}, {200.0F, 19}, {1000.0F, 52}, {420.0F, 45}};
    // The block starts at x = 10, so the client lifeline stands 62 in from the left edge and the
    // camera lifeline 74 in from the right. At 400 wide they are at 72 and 336, 264 apart, which
    // gives 41 characters. At 1000 the gap is 864, yet the budget stops at 52.
    for (const auto& c : cases) {
        const LadderGeometry g = ladder_geometry(gui::Rect::from_min_size({10, 0}, {c.width, 300}));
        EXPECT_EQ(g.label_budget, c.budget) << c.width;
        EXPECT_EQ(g.client_x, 72.0F);
        EXPECT_EQ(g.camera_x, 10.0F + c.width - 74.0F);
    }
    // Below 120 points between the lifelines the budget still counts 120.
    EXPECT_EQ(ladder_geometry(gui::Rect::from_min_size({0, 0}, {100, 300})).label_budget, 19U);
}

TEST(LadderTexts, DirectionsLabelsAndSideTexts) {
    const std::pair<const char*, bool> directions[] = {
        {"client -> server", true},  {"client", true},
        {"Client -> server", false}, {"clien", false},
        {"server -> client", false}, {"", false}};
    // The match is case-sensitive and needs the full word: "Client -> server" and "clien" both
    // count as not a request, as does an empty direction.
    for (const auto& [d, request] : directions) EXPECT_EQ(is_request_direction(d), request) << d;

    // 41 characters fit a 41 budget; 42 become 40 and "…".
    const std::string s41 = "DESCRIBE · " + std::string(30, 'x');
    // Guards the example itself: 8 letters, 3 characters of separator and 30 of summary make
    // exactly the budget. Were this off by one, the next two checks would no longer sit on either
    // side of the limit.
    ASSERT_EQ(text::decode_utf8_code_points(s41).size(), 41U);
    EXPECT_EQ(ladder_label(step("DESCRIBE", std::string(30, 'x'), ""), 41), s41);
    // The "…" is paid for out of the budget: 8 + 3 + 29 characters are kept and the mark makes 41.
    const std::string cut = ladder_label(step("DESCRIBE", std::string(31, 'x'), ""), 41);
    EXPECT_EQ(cut, "DESCRIBE · " + std::string(29, 'x') + "…");
    // Characters, not bytes: CJK text counts one per character.
    const std::string cjk =
        ladder_label(step("设置", "摄像头返回了未授权的错误信息请检查用户名和密码", ""), 18);
    // Stage and separator take 5 characters, 12 of the summary follow, and "…" is the 18th.
    // Counting bytes would cut far earlier, since these characters take three bytes each in UTF-8.
    EXPECT_EQ(cjk, "设置 · 摄像头返回了未授权的错误…");
    EXPECT_EQ(text::decode_utf8_code_points(cjk).size(), 18U);

    HandshakeStep s = step("PLAY", "200 OK", "server -> client");
    // With neither a round trip nor a status code there is still a dash, so the right lane is not
    // left blank.
    EXPECT_EQ(ladder_right_text(s), "—");
    s.status_code = 401;
    EXPECT_EQ(ladder_right_text(s), "401");
    // Times at the tenth of a millisecond, without the noise of the sums
    // that made them.
    const struct {
        double offset;
        std::optional<double> rtt;
        const char* offset_text;
        const char* right_text;
    } times[] = {
        {79.25, 12.5, "+79.2ms", "12.5 ms"},
        {75.10500000000002, 103.64999999999999, "+75.1ms", "103.6 ms"},
        {8.750599, 142.0, "+8.8ms", "142 ms"},
        {65432.1, std::nullopt, "+65432ms", "401"},
    };
    // The status code stays 401 from above throughout the loop. The first three rows therefore
    // show that a round trip takes precedence over the code, and the last, which has none, that
    // the text falls back to it. Whole values lose their decimal (142.0 gives "142 ms"), and
    // 65432.1 drops its tenth.
    for (const auto& c : times) {
        s.offset_ms = c.offset;
        s.rtt_ms = c.rtt;
        EXPECT_EQ(ladder_offset_text(s), c.offset_text);
        EXPECT_EQ(ladder_right_text(s), c.right_text);
    }
}

// GoogleTest builds a new fixture for each test, so a test may edit the session or the selection
// without touching the others.
struct LadderDrawn : ::testing::Test {
    ChartHarness h;
    model::StreamSession session = diagnosis::build_example_session();
    // The test plays the caller here: the card reports a click, and the row shows as selected once
    // the test has stored that id and drawn again.
    std::optional<std::string> selected;
    // Overwritten by each draw, so a click has to be read after the draw that handles it and
    // before the next one.
    std::optional<std::string> clicked;

    void draw() {
        h.draw([&](gui::Ui& ui) {
            clicked = show_ladder_card(ui, testing::texts(), session, selected);
        });
    }
    // Where row i sits on screen: found through the accessibility log.
    [[nodiscard]] std::optional<gui::Rect> row(std::size_t i) const {
        // The log describes a drawn frame, so something must be drawn before this is called. The
        // index counts list items alone, in log order; past the last one the result is empty,
        // which is why callers assert before using it.
        const auto nodes = h.ctx.accessibility().nodes();
        std::size_t seen = 0;
        for (const auto& n : nodes) {
            if (n.role != gui::Role::ListItem) continue;
            if (seen++ == i) return n.rect;
        }
        return std::nullopt;
    }
    [[nodiscard]] std::optional<bool> row_selected(std::size_t i) const {
        std::size_t seen = 0;
        for (const auto& n : h.ctx.accessibility().nodes()) {
            // The role is tested first, so the counter advances on list items alone and i means
            // the same row as in row().
            if (n.role == gui::Role::ListItem && seen++ == i) return n.selected;
        }
        return std::nullopt;
    }
};

TEST_F(LadderDrawn, CardHeaderBadgeAndHeadings) {
    draw();
    ASSERT_TRUE(h.find_text("RTSP Handshake Sequence Ladder"));
    ASSERT_TRUE(h.find_text(std::to_string(session.handshake.size()) + " steps"));
    const auto client = h.find_text("CLIENT");
    ASSERT_TRUE(client);
    EXPECT_EQ(client->color, h.tokens.accent_strong);
    ASSERT_TRUE(h.find_text("CAMERA"));
    EXPECT_EQ(h.find_text("CAMERA")->color, h.tokens.text_muted);
    // The first step is the client's TCP connect: a request arrow, emerald.
    const auto pal = analysis_palette(true);
    std::vector<gui::PathShape> heads;
    for (const auto& p : h.shapes_of<gui::PathShape>()) {
        // Arrow heads are recognised by shape: closed paths of three points. Another closed
        // triangle drawn in the card would upset the count below and the indices that rely on it.
        if (p.closed && p.points.count == 3) heads.push_back(p);
    }
    ASSERT_EQ(heads.size(), session.handshake.size());
    const auto& tip = h.ctx.shape_log().points(heads[0].points)[0];
    const LadderGeometry g = ladder_geometry(h.rects_filled(pal.chart_background)[0].rect);
    // The first point of the head is its tip. A request points at the camera, and the tip stops 4
    // short of that lifeline.
    EXPECT_EQ(tip.x, g.camera_x - 4.0F);
    EXPECT_EQ(heads[0].fill, pal.emerald);
    // The 401 DESCRIBE is Info: accent arrow, the code at opacity 190.
    EXPECT_EQ(heads[2].fill, h.tokens.accent_strong);
    // The side text of this step is its round trip. Asserting first matters because the next line
    // dereferences the result.
    ASSERT_TRUE(h.find_text("11 ms"));
    EXPECT_EQ(h.find_text("11 ms")->color, with_alpha(h.tokens.text, 190));
}

TEST_F(LadderDrawn, ClickingARowWithAMessageReportsItAndTheRowIsDrawnSelected) {
    h.settle_on(
        [&](gui::Ui& ui) { clicked = show_ladder_card(ui, testing::texts(), session, selected); });
    // Row 0 (TCP connect) has no message: hover only.
    ASSERT_TRUE(row(0));
    h.click(row(0)->center());
    draw();
    EXPECT_FALSE(clicked);
    // The pointer still rests on row 0, so the half-strength hover fill shows that the row reacts
    // even though it reports nothing.
    EXPECT_FALSE(h.rects_filled(ecomp::linear_fade(h.tokens.hover, 0.5F)).empty());

    // Row 2 is the 401 DESCRIBE answer, message "rtsp-4".
    h.click(row(2)->center());
    draw();
    ASSERT_EQ(clicked, "rtsp-4");
    selected = clicked;
    // Takes the pointer off the row, so the look checked next comes from the selection and not
    // from hovering.
    h.move({0.0F, 0.0F});
    draw();
    const auto fills = h.rects_filled(h.tokens.accent_subtle);
    ASSERT_EQ(fills.size(), 1U);
    // The highlight covers exactly the rectangle given to accessibility, so what is seen and what
    // is announced agree.
    EXPECT_EQ(fills[0].rect, *row(2));
    EXPECT_EQ(fills[0].corner_radius, gui::CornerRadius::same(5));
    EXPECT_EQ(row_selected(2), true);
    EXPECT_EQ(row_selected(1), false);
}

// Tab stops only at the rows that open a message; the others (the TCP
// connect, say) react to the pointer alone.
TEST_F(LadderDrawn, TabReachesOnlyRowsWithAMessage) {
    h.settle_on(
        [&](gui::Ui& ui) { clicked = show_ladder_card(ui, testing::texts(), session, selected); });
    std::vector<gui::Id> with_message;
    std::vector<gui::Id> without;
    std::size_t i = 0;
    for (const auto& n : h.ctx.accessibility().nodes()) {
        if (n.role != gui::Role::ListItem) continue;
        (session.handshake.at(i++).message_id ? with_message : without).push_back(n.id);
    }
    // Both groups need members, or the loops at the end would pass without checking anything.
    ASSERT_FALSE(with_message.empty());
    ASSERT_FALSE(without.empty());
    std::vector<gui::Id> reached;
    // Two more presses than there are rows leave room for focus to land outside the rows or wrap
    // round. That is also why a row may be reached more than once below.
    for (std::size_t k = 0; k < session.handshake.size() + 2; ++k) {
        h.key(gui::Key::Tab);
        draw();
        reached.push_back(h.ctx.focused());
    }
    for (const gui::Id id : without) {
        // Focus is recorded after each press and draw, so a single stop at a row without a message
        // shows up here.
        EXPECT_EQ(std::count(reached.begin(), reached.end(), id), 0);
    }
    for (const gui::Id id : with_message) {
        EXPECT_GE(std::count(reached.begin(), reached.end(), id), 1);
    }
}

TEST_F(LadderDrawn, NineStepsScrollBy23AndAHalf) {
    session.handshake.push_back(session.handshake.back());
    // The scroll distance in this test holds for nine rows alone, so a change in the length of the
    // example session should stop it here.
    ASSERT_EQ(session.handshake.size(), 9U);
    h.settle_on(
        [&](gui::Ui& ui) { clicked = show_ladder_card(ui, testing::texts(), session, selected); });
    const float top_before = h.rects_filled(analysis_palette(true).chart_background)[0].rect.min.y;
    // The wheel acts on what lies under the pointer, so the pointer has to be over the ladder
    // first.
    h.move(row(4)->center());
    // Far more than the distance left, so the scroll must stop at the end: 335.5 of content in a
    // 312 viewport leaves 23.5.
    h.pending.emplace_back(gui::WheelEvent{{0.0F, -500.0F}, {}});
    draw();
    draw();
    const gui::Rect block = h.rects_filled(analysis_palette(true).chart_background)[0].rect;
    EXPECT_FLOAT_EQ(block.height(), 335.5F);
    EXPECT_FLOAT_EQ(top_before - block.min.y, 23.5F);
}

TEST_F(LadderDrawn, ErrorStepsAreRedAndAnEmptyHandshakeShowsItsText) {
    session.handshake[2].severity = Severity::Error;
    draw();
    const auto red = analysis_palette(true).red;
    ASSERT_TRUE(h.find_text("11 ms"));
    EXPECT_EQ(h.find_text("11 ms")->color, red);
    bool red_label = false;
    for (const auto& t : h.shapes_of<gui::TextShape>()) {
        // Colour and wording must belong to the same text. The label is matched by its beginning
        // because its end may be cut to the budget.
        red_label |= t.color == red && h.text_of(t).starts_with("DESCRIBE · 401");
    }
    EXPECT_TRUE(red_label);

    session.handshake.clear();
    draw();
    EXPECT_TRUE(h.find_text("No RTSP handshake messages captured yet."));
    EXPECT_TRUE(h.find_text("0 steps"));
    EXPECT_FALSE(clicked);
}

// The time texts keep to the lanes outside the lifelines, so they never run
// over an arrow, its head or a lifeline, however wide the ladder and however
// long the number.
TEST_F(LadderDrawn, TimeTextsStayOutsideTheLifelinesAtEveryWidth) {
    // Four steps are enough for the four kinds of time below: sums with rounding noise, huge
    // values, a missing round trip, and a large offset beside a short round trip.
    session.handshake.resize(4);
    session.handshake[0].offset_ms = 75.10500000000002;
    session.handshake[0].rtt_ms = 103.64999999999999;
    session.handshake[1].offset_ms = 1234567890.5;  // a capture running for days
    session.handshake[1].rtt_ms = 98765432.25;
    session.handshake[2].direction = "server -> client";
    session.handshake[2].offset_ms = 8.750599;
    // Without a round trip the right lane shows the status code, or a dash if there is none.
    session.handshake[2].rtt_ms = std::nullopt;
    session.handshake[3].offset_ms = 999999.9;
    session.handshake[3].rtt_ms = 12.5;
    for (const float width : {200.0F, 260.0F, 420.0F, 980.0F}) {
        SCOPED_TRACE(width);
        h.width = width;
        draw();
        const auto block = h.rects_filled(analysis_palette(true).chart_background);
        ASSERT_EQ(block.size(), 1U);
        const LadderGeometry g = ladder_geometry(block[0].rect);
        // A side text as drawn: whole, or cut with "…" when even the lane
        // cannot hold it.
        const auto drawn = [&](const std::string& full) -> std::optional<gui::TextShape> {
            for (const auto& t : h.shapes_of<gui::TextShape>()) {
                const std::string text = h.text_of(t);
                // An uncut text is accepted straight away; the prefix test below is for cut ones.
                if (text == full) return t;
                const std::string_view dots = "…";
                // Sizes are in bytes, and removing the mark's own bytes leaves the kept part:
                // "+12…" matches "+12345ms" through "+12". A lone "…" must be refused, because its
                // empty remainder is a prefix of any text.
                if (text.size() > dots.size() && text.ends_with(dots) &&
                    full.starts_with(text.substr(0, text.size() - dots.size()))) {
                    return t;
                }
            }
            return std::nullopt;
        };
        // Inside this loop the name step means the handshake entry and hides the helper function
        // at the top.
        for (const auto& step : session.handshake) {
            const auto offset = drawn(ladder_offset_text(step));
            ASSERT_TRUE(offset) << ladder_offset_text(step);
            EXPECT_GE(offset->pos.x, g.block.min.x);
            // The left lane runs from the block's edge to 4 before the client lifeline, 62 - 4 =
            // 58 points. The right one starts 4 past the camera lifeline and is 74 - 4 = 70 wide.
            // Neither grows with the card, so long numbers must be cut at any width.
            EXPECT_LE(offset->pos.x + offset->width, g.client_x - 4.0F) << h.text_of(*offset);
            const auto right = drawn(ladder_right_text(step));
            ASSERT_TRUE(right) << ladder_right_text(step);
            EXPECT_GE(right->pos.x, g.camera_x + 4.0F) << h.text_of(*right);
            EXPECT_LE(right->pos.x + right->width, g.block.max.x) << h.text_of(*right);
        }
        // Ordinary times must appear whole even in the narrowest card; the helper above would have
        // let a cut one pass.
        EXPECT_TRUE(h.find_text("+75.1ms"));
        EXPECT_TRUE(h.find_text("103.6 ms"));
        EXPECT_TRUE(h.find_text("+8.8ms"));
    }
}

TEST(LadderCapture, DigestCaptureShows401Then200ForDescribe) {
    auto imported =
        capture::import_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-digest-auth.pcap");
    ASSERT_TRUE(imported) << imported.error();
    ChartHarness h;
    h.draw([&](gui::Ui& ui) {
        (void)show_ladder_card(ui, testing::texts(), *imported, std::nullopt);
    });
    // The DESCRIBE answers, in list order: the challenge, then the success.
    std::vector<const model::HandshakeStep*> describe;
    // The pointers refer into the imported session, so its handshake must not change while they
    // are in use.
    for (const auto& s : imported->handshake) {
        // Requiring a status code keeps the answers and leaves out DESCRIBE steps that carry none.
        if (s.stage_label.starts_with("DESCRIBE") && s.status_code) describe.push_back(&s);
    }
    ASSERT_EQ(describe.size(), 2U);
    EXPECT_EQ(describe[0]->status_code, 401);
    EXPECT_EQ(describe[1]->status_code, 200);
    // Drawn as two rows, the 401 above the 200, each with its label.
    const auto block = h.rects_filled(analysis_palette(true).chart_background);
    ASSERT_EQ(block.size(), 1U);
    // Labels are cut to the budget of the block as drawn, so the searched text has to be built
    // with the same budget or it would not match.
    const std::size_t budget = ladder_geometry(block[0].rect).label_budget;
    const auto first = h.find_text(ladder_label(*describe[0], budget));
    const auto second = h.find_text(ladder_label(*describe[1], budget));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Screen y grows downwards, so the smaller value is the upper row.
    EXPECT_LT(first->pos.y, second->pos.y);
    EXPECT_NE(h.text_of(*first).find("401"), std::string::npos) << h.text_of(*first);
}

}  // namespace
}  // namespace ondrel::analysis
