#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "shell_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

using transaction::NoticeKind;
using transaction::StatusNotice;

bool dismissed(const std::vector<Action>& actions) {
    return std::any_of(actions.begin(), actions.end(), [](const Action& a) {
        return std::holds_alternative<application::actions::DismissNotice>(a);
    });
}

TEST(StatusBar, ToneFollowsTheNoticeThenTheProbe) {
    struct Case {
        std::optional<NoticeKind> notice;
        bool probing;
        ecomp::Tone tone;
    };
    const Case cases[] = {
        {std::nullopt, false, ecomp::Tone::Neutral},
        {std::nullopt, true, ecomp::Tone::Accent},
        {NoticeKind::Info, false, ecomp::Tone::Accent},
        {NoticeKind::Success, true, ecomp::Tone::Success},
        {NoticeKind::Warning, true, ecomp::Tone::Warning},
        {NoticeKind::Error, false, ecomp::Tone::Danger},
    };
    for (const Case& c : cases) {
        ShellFixture f;
        if (c.notice) f.notice = StatusNotice{"t", "d", *c.notice};
        f.probe_running = c.probing;
        EXPECT_EQ(status_bar_tone(f.snapshot()), c.tone)
            << static_cast<int>(c.notice.value_or(NoticeKind::Info)) << " " << c.probing;
    }
}

TEST(StatusBar, AClickAnywhereOnTheBarDismissesOnlyAShownNotice) {
    ShellFixture f;
    f.frames(2);
    EXPECT_EQ(f.find("Dismiss notice"), nullptr);
    // Without a notice the same click does nothing.
    f.h.click({300.0F, 850.0F});
    f.frame();
    EXPECT_FALSE(dismissed(f.actions));

    f.notice = StatusNotice{"Export failed", "disk full", NoticeKind::Error};
    f.frames(2);
    ASSERT_NE(f.find("Dismiss notice"), nullptr);
    f.h.click({300.0F, 850.0F});
    f.frame();
    EXPECT_TRUE(dismissed(f.actions));
}

// Frames at scripted times; which of them appended a dismissal.
std::vector<bool> run_until(ShellFixture& f, std::initializer_list<double> times) {
    std::vector<bool> out;
    for (const double t : times) {
        f.h.time = t;
        f.frame();
        out.push_back(dismissed(f.actions));
    }
    return out;
}

TEST(StatusBar, InfoAndSuccessLeaveAfterFiveSecondsWarningsStay) {
    struct Case {
        NoticeKind kind;
        bool leaves;
    };
    for (const Case c : {Case{NoticeKind::Info, true}, Case{NoticeKind::Success, true},
                         Case{NoticeKind::Warning, false}, Case{NoticeKind::Error, false}}) {
        ShellFixture f;
        f.notice = StatusNotice{"Diagnosis complete", "healthy", c.kind};
        const auto seen = run_until(f, {10.0, 14.9, 15.01, 40.0});
        EXPECT_EQ(seen, (std::vector<bool>{false, false, c.leaves, c.leaves}))
            << static_cast<int>(c.kind);
    }
}

TEST(StatusBar, ANewNoticeRestartsTheFiveSeconds) {
    ShellFixture f;
    f.notice = StatusNotice{"Importing", "a.pcap", NoticeKind::Info};
    EXPECT_EQ(run_until(f, {10.0, 13.0}), (std::vector<bool>{false, false}));
    f.notice = StatusNotice{"Importing", "b.pcap", NoticeKind::Info};
    EXPECT_EQ(run_until(f, {14.0, 18.9, 19.01}), (std::vector<bool>{false, false, true}));
    // The timer lives in the draft, so it went on through the frames.
    EXPECT_TRUE(f.draft.status_timeout.last.has_value());
}

}  // namespace
}  // namespace ondrel::shell::testing
