#include "ondrel/ecomp/select.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "ondrel/ecomp/theme.hpp"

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
    p.h.move(row->rect.center());
    p.frame();
    p.frame();
    const auto& acc = p.h.ctx.accessibility();
    bool tip = false;
    for (const auto& n : acc.nodes()) {
        if (n.role == Role::Tooltip)
            tip = acc.text(n.label) == std::string(p.items[0].label) + "\n/Streaming/Channels/101";
    }
    EXPECT_TRUE(tip);
    // A row that fits shows none.
    p.h.move(p.row("Axis")->rect.center());
    p.frame();
    p.frame();
    tip = false;
    for (const auto& n : acc.nodes()) tip = tip || n.role == Role::Tooltip;
    EXPECT_FALSE(tip);
}

}  // namespace
}  // namespace ondrel::ecomp
