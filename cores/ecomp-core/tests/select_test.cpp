#include "ondrel/ecomp/select.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Id;
using gui::Key;
using gui::Role;
using gui::Ui;
using gui::testing::Harness;

const std::vector<SelectOption> kVendors = {
    {"/Streaming/Channels/101", "Hikvision", ICON_NONE, true},
    {"/cam/realmonitor?channel=1", "Dahua", ICON_NONE, true},
    {"/axis-media/media.amp", "Axis", ICON_NONE, true},
    {"/unicast/c1/s0/live", "Uniview", ICON_NONE, false},
    {"/h264Preview_01_main", "Reolink", ICON_NONE, true},
    {"/profile2/media.smp", "Hanwha", ICON_NONE, true},
    {std::nullopt, "Generic", ICON_NONE, true},
};

struct Pick {
    Harness h;
    std::optional<std::size_t> selection;
    std::string search;
    SelectOptions o;
    gui::Response r;
    std::vector<SelectOption> items = kVendors;
    bool disabled = false;

    explicit Pick(bool with_search = true) {
        o.id = Id::from_text("vendor");
        o.icon = 129;
        if (with_search) {
            o.search = &search;
            o.search_placeholder = "Filter";
        }
        apply_theme_to_ctx(ThemeTokens::dark_preset(), h.ctx);
    }
    void frame() {
        h.frame([this](Ui& ui) {
            if (disabled) ui.disable();
            r = select(ui, o, items, selection);
        });
    }
    void open() {
        frame();
        h.click(r.rect.center());
        frame();
        frame();
    }
    // Labels of the option rows drawn in the last frame, in order.
    [[nodiscard]] std::vector<std::string> rows() const {
        std::vector<std::string> out;
        const auto& acc = h.ctx.accessibility();
        for (const auto& n : acc.nodes())
            if (n.role == Role::ListItem) out.emplace_back(acc.text(n.label));
        return out;
    }
    [[nodiscard]] const gui::AccessNode* row(std::string_view label) const {
        const auto& acc = h.ctx.accessibility();
        for (const auto& n : acc.nodes())
            if (n.role == Role::ListItem && acc.text(n.label) == label) return &n;
        return nullptr;
    }
    [[nodiscard]] std::string button_label() const {
        const auto* n = h.ctx.accessibility().find(Id::from_text("root").with(o.id));
        return n == nullptr ? "<none>" : std::string(h.ctx.accessibility().text(n->label));
    }
    bool key(Key k) {
        h.key(k);
        frame();
        return r.changed;
    }
    [[nodiscard]] const gui::AccessNode* search_box() const {
        for (const auto& n : h.ctx.accessibility().nodes())
            if (n.role == Role::TextInput) return &n;
        return nullptr;
    }
    void click_search() {
        h.click(search_box()->rect.center());
        frame();
        frame();
    }
    void retype(const std::string& t) {
        h.modifiers.ctrl = true;
        h.key(Key::A, h.modifiers);
        frame();
        h.modifiers = {};
        h.text(t);
        frame();
        frame();
    }
    [[nodiscard]] bool is_open() const {
        return h.ctx.is_popup_open(Id::from_text("root").with(o.id).with("popup"));
    }
};

TEST(Select, PromptThenArrowsStepThroughEnabledMatchesWithWrap) {
    Pick p;
    p.frame();
    EXPECT_EQ(p.button_label(), "Select…");
    p.open();
    ASSERT_TRUE(p.is_open());
    EXPECT_EQ(p.rows().size(), 7U);
    EXPECT_TRUE(p.key(Key::ArrowDown));
    EXPECT_EQ(p.selection, std::optional<std::size_t>(0));
    EXPECT_TRUE(p.key(Key::ArrowUp));
    EXPECT_EQ(p.selection, std::optional<std::size_t>(6));
    EXPECT_TRUE(p.key(Key::ArrowDown));
    EXPECT_EQ(p.selection, std::optional<std::size_t>(0));
    // Axis, then past the disabled Uniview to Reolink.
    p.selection = 2;
    EXPECT_TRUE(p.key(Key::ArrowDown));
    EXPECT_EQ(p.selection, std::optional<std::size_t>(4));
    EXPECT_TRUE(p.key(Key::ArrowUp));
    EXPECT_EQ(p.selection, std::optional<std::size_t>(2));
    EXPECT_TRUE(p.is_open());
    EXPECT_EQ(p.row("Axis")->selected, std::optional<bool>(true));
    EXPECT_EQ(p.row("Reolink")->selected, std::optional<bool>(false));
    p.frame();
    EXPECT_EQ(p.button_label(), "Axis");
}

TEST(Select, QueryIsTrimmedCaseFoldedAndFallsBackToTheDetail) {
    Pick p;
    p.open();
    p.click_search();
    p.h.text("  HIK  ");
    p.frame();
    p.frame();
    EXPECT_EQ(p.search, "  HIK  ");
    EXPECT_EQ(p.rows(), std::vector<std::string>{"Hikvision"});
    p.retype("realmonitor");
    EXPECT_EQ(p.rows(), std::vector<std::string>{"Dahua"});
    // Nothing matches: the empty text, and the arrows do nothing.
    p.retype("zzz");
    EXPECT_TRUE(p.rows().empty());
    EXPECT_FALSE(p.key(Key::ArrowDown));
    EXPECT_EQ(p.selection, std::nullopt);
    bool empty_shown = false;
    for (const auto& l : p.h.ctx.shape_log().describe())
        empty_shown = empty_shown || l.find("\"No matching options\"") != std::string::npos;
    EXPECT_TRUE(empty_shown);
}

TEST(Select, OpeningEmptiesAndFocusesTheSearch) {
    Pick p;
    p.search = "old";
    p.open();
    EXPECT_EQ(p.search, "");
    // The toolkit gives the search box the focus at once.
    const auto* box = p.search_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(p.h.ctx.focused(), box->id);
    p.click_search();
    p.h.text("dah");
    p.frame();
    EXPECT_EQ(p.search, "dah");
}

TEST(Select, TypingRightAfterOpeningFiltersWithoutAClickInTheBox) {
    // Characters in the pass after the opening click, and in the one after
    // that: both reach the search box.
    for (const int idle : {0, 1}) {
        Pick p;
        p.frame();
        p.h.click(p.r.rect.center());
        p.frame();
        for (int i = 0; i < idle; ++i) p.frame();
        p.h.text("dah");
        p.frame();
        p.frame();
        EXPECT_EQ(p.search, "dah") << idle;
        EXPECT_EQ(p.rows(), std::vector<std::string>{"Dahua"}) << idle;
        // The box keeps the keys: Backspace edits the query.
        p.h.key(Key::Backspace);
        p.frame();
        p.frame();
        EXPECT_EQ(p.search, "da") << idle;
    }
}

TEST(Select, PopupHasItsOwnFrameAroundTheFixedContentWidth) {
    // Button 180 wide at the top left: popup 220, content 206, frame 206 plus
    // the margins of 10, from 2 under the button to 10 under the list (search
    // row 2 + 24 + 3, line 1 + 2, list 256).
    struct Case {
        bool dark;
        std::string shadow;
        std::string frame;
    };
    const std::vector<Case> cases = {
        {true, "shadow (0,30)-(226,338) r=[5,5,5,5] offset=(0,18) blur=44 spread=0 color=#000000a8",
         "rect (0,30)-(226,338) r=[5,5,5,5] fill=#1d202aff stroke=1 #2d313fff inside"},
        {false,
         "shadow (0,30)-(226,338) r=[5,5,5,5] offset=(0,14) blur=36 spread=0 color=#00000024",
         "rect (0,30)-(226,338) r=[5,5,5,5] fill=#ffffffff stroke=1 #dfe3ecff inside"},
    };
    for (const Case& c : cases) {
        Pick p;
        if (!c.dark) apply_theme_to_ctx(ThemeTokens::light_preset(), p.h.ctx);
        p.open();
        const auto lines = p.h.ctx.shape_log().describe();
        const auto at = std::find(lines.begin(), lines.end(), c.shadow);
        ASSERT_NE(at, lines.end()) << c.dark;
        ASSERT_NE(at + 1, lines.end()) << c.dark;
        EXPECT_EQ(*(at + 1), c.frame) << c.dark;
        // The separator spans the content width, inside the margins.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "line (10,69.5)-(216,69.5) stroke=1 " +
                                std::string(c.dark ? "#2d313fff" : "#dfe3ecff")),
                  lines.end())
            << c.dark;
    }
}

TEST(Select, ArrowStepsScrollTheSelectedRowIntoView) {
    // Twenty one-line rows 28 high, 30 apart: 598 of list in a 256 view that
    // starts at 72 under the search box.
    Pick p;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("Camera " + std::to_string(i));
    p.items.clear();
    for (const auto& n : names) p.items.push_back({std::nullopt, n, ICON_NONE, true});
    p.open();
    struct Step {
        Key key;
        int times;
        std::size_t want;
        float want_top;
    };
    const std::vector<Step> steps = {
        {Key::ArrowDown, 8, 7, 282},  // 210..238: still in view
        {Key::ArrowDown, 2, 9, 300},  // 270..298: scrolled by 42, bottom on the edge
        {Key::ArrowUp, 3, 6, 210},    // 180..208: in view, no scroll
        {Key::ArrowUp, 6, 0, 72},     // back to the top
        {Key::ArrowUp, 1, 19, 300},   // wrapped to the end: scrolled by 342
        {Key::ArrowDown, 1, 0, 72},   // wrapped to the start
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.times; ++i) p.key(s.key);
        ASSERT_EQ(p.selection, std::optional<std::size_t>(s.want));
        const auto* row = p.row(names[s.want]);
        ASSERT_NE(row, nullptr) << s.want;
        EXPECT_EQ(row->rect.min.y, s.want_top) << s.want;
        EXPECT_EQ(row->rect.height(), 28.0F) << s.want;
    }
    // Rows with a detail line are 40 high: up from none lands on the last.
    Pick q;
    q.open();
    EXPECT_TRUE(q.key(Key::ArrowUp));
    ASSERT_EQ(q.selection, std::optional<std::size_t>(6));
    EXPECT_EQ(q.row("Generic")->rect.min.y, 300.0F);  // 252..280 of 280, scrolled by 24
    EXPECT_EQ(q.row("Hikvision")->rect.min.y, 48.0F);
}

TEST(Select, ClicksOnRows) {
    Pick p(false);
    p.open();
    // No search box without a search text.
    EXPECT_EQ(p.rows().size(), 7U);
    for (const auto& n : p.h.ctx.accessibility().nodes()) EXPECT_NE(n.role, Role::TextInput);
    // A disabled row neither selects nor closes.
    const auto* uniview = p.row("Uniview");
    ASSERT_NE(uniview, nullptr);
    EXPECT_FALSE(uniview->enabled);
    p.h.click(uniview->rect.center());
    p.frame();
    EXPECT_FALSE(p.r.changed);
    EXPECT_EQ(p.selection, std::nullopt);
    EXPECT_TRUE(p.is_open());
    // An enabled row selects and closes.
    p.h.click(p.row("Reolink")->rect.center());
    p.frame();
    EXPECT_TRUE(p.r.changed);
    EXPECT_EQ(p.selection, std::optional<std::size_t>(4));
    EXPECT_FALSE(p.is_open());
    // The selected one again: closes without a change.
    p.open();
    p.h.click(p.row("Reolink")->rect.center());
    p.frame();
    EXPECT_FALSE(p.r.changed);
    EXPECT_FALSE(p.is_open());
    // A selection past the end shows the prompt.
    p.selection = 99;
    p.frame();
    EXPECT_EQ(p.button_label(), "Select…");
}

TEST(Select, ADisabledUiClosesThePopup) {
    Pick p;
    p.open();
    ASSERT_TRUE(p.is_open());
    p.disabled = true;
    p.frame();
    EXPECT_FALSE(p.is_open());
    p.h.click(p.r.rect.center());
    p.frame();
    EXPECT_FALSE(p.is_open());
}

TEST(Select, PopupWidthAndTooltipWhenCut) {
    Pick p;
    p.o.width = 30.0F;
    p.frame();
    EXPECT_EQ(p.r.rect.width(), 72.0F);
    EXPECT_EQ(select_popup_width(30.0F, std::nullopt, 800, 800), 220.0F);
    EXPECT_EQ(select_popup_width(30.0F, std::nullopt, 800, 200), 176.0F);
    EXPECT_EQ(select_popup_width(30.0F, std::nullopt, 800, 100), 140.0F);
    EXPECT_EQ(select_popup_width(300.0F, std::nullopt, 800, 800), 300.0F);
    EXPECT_EQ(select_popup_width(300.0F, 150.0F, 800, 800), 150.0F);
    p.items[0].label = "Hikvision DS-2CD2143G2-IU turret, long enough to be cut";
    p.open();
    const auto* row = p.row(p.items[0].label);
    ASSERT_NE(row, nullptr);
    const std::string tip_text = std::string(p.items[0].label) + "\n/Streaming/Channels/101";
    const auto shown_tip = [&p]() -> std::optional<std::string> {
        const auto& acc = p.h.ctx.accessibility();
        for (const auto& n : acc.nodes())
            if (n.role == Role::Tooltip) return std::string(acc.text(n.label));
        return std::nullopt;
    };
    // The text is attached at once; the box waits for the pointer to rest.
    p.h.move(row->rect.center());
    p.frame();
    EXPECT_EQ(p.h.ctx.tooltip(row->id), std::optional<std::string_view>(tip_text));
    EXPECT_EQ(shown_tip(), std::nullopt);
    p.h.time += 0.5;
    p.frame();
    EXPECT_EQ(shown_tip(), std::optional<std::string>(tip_text));
    // The kit's look, 12 below and 18 right of the pointer at (113, 92):
    // raised surface, 1-point border, radius 5, 12-point text inset 6 x 4.
    const auto lines = p.h.ctx.shape_log().describe();
    const auto starts = [&lines](std::string_view head, std::string_view tail) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(head) && l.ends_with(tail);
        });
    };
    EXPECT_TRUE(
        starts("rect (125,110)-(", ",142) r=[5,5,5,5] fill=#1d202aff stroke=1 #2d313fff inside"));
    EXPECT_TRUE(
        starts("text (131,114) \"Hikvision DS-2CD2143G2-IU turret, long enough to be cut\" "
               "proportional 12 color=#f4f5faff",
               ""));
    EXPECT_TRUE(starts("text (131,126) \"/Streaming/Channels/101\" proportional 12", ""));
    // A row that fits has none.
    const gui::Id axis = p.row("Axis")->id;
    p.h.move(p.row("Axis")->rect.center());
    p.frame();
    p.h.time += 0.5;
    p.frame();
    EXPECT_EQ(p.h.ctx.tooltip(axis), std::nullopt);
    EXPECT_EQ(shown_tip(), std::nullopt);
}

}  // namespace
}  // namespace ondrel::ecomp
