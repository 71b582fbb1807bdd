/*
 * Tests frame transactions, the probe form's helpers and the status notices, mostly by running
 * tables of cases through one loop each. The transaction tests replay the passes of a frame on one
 * slot and check the draft and actions left at the end. The form tests check the configuration
 * built from a form, and that a typed password outlives a change of URL only when host and port
 * stay the same.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ondrel/transaction/frame_transaction.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "ondrel/transaction/status_notice.hpp"

namespace ondrel::transaction {
namespace {

using Frame = FrameTransaction<std::string, int>;

// One pass: the draft edit it makes and the actions it records.
struct Pass {
    // 0 starts a new frame; a higher index repeats the pass of the frame already open.
    std::size_t index;
    std::string append;
    std::vector<int> actions;
};

TEST(FrameTransaction, PassesOfOneFrame) {
    const struct {
        const char* name;
        std::vector<Pass> passes;
        std::string draft;
        std::vector<int> held;
    } cases[] = {
        {"one pass", {{0, "a", {1, 2}}}, "Ca", {1, 2}},
        // A repeated pass sees the same click again: held once.
        {"discarded pass with a click", {{0, "a", {7}}, {1, "b", {7}}}, "Cab", {7}},
        {"first pass records nothing", {{0, "", {}}, {1, "", {9}}}, "C", {9}},
        {"later pass adds nothing new", {{0, "", {3}}, {1, "", {}}, {2, "", {4}}}, "C", {3}},
        // A new frame's first pass never keeps an old draft or old actions.
        {"new frame", {{0, "x", {5}}, {0, "y", {}}}, "Cy", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Frame> slot;
        for (const Pass& pass : c.passes) {
            // Pass 0 starts the draft from "C" again, while a later pass keeps editing the open
            // draft: appending "a" in pass 0 and "b" in pass 1 gives "Cab", but two passes 0 with
            // "x" and "y" give "Cy".
            Frame::begin(slot, pass.index, "C");
            ASSERT_TRUE(slot);
            slot->draft += pass.append;
            // A later pass's actions count only while none are held: 9 is kept after an empty
            // first pass, 4 is dropped once 3 is held.
            Frame::record_actions(slot, pass.index, pass.actions);
        }
        EXPECT_EQ(slot->draft, c.draft);
        EXPECT_EQ(slot->actions, c.held);
    }
}

TEST(FrameTransaction, LaterPassWithoutOpenFrameStartsFromCommittedView) {
    std::optional<Frame> slot;
    // The slot is empty although the index is 2, so there is no draft to go on with and begin has
    // to open a frame itself.
    Frame::begin(slot, 2, "committed");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->draft, "committed");
    EXPECT_TRUE(slot->actions.empty());
}

ProbeForm form(std::string_view url, std::string_view user, std::string_view password,
               std::uint32_t timeout, std::uint16_t duration) {
    return {url,
            user,
            password,
            timeout,
            duration,
            model::Transport::Udp,
            probe::UserAgentPreset::Ondrel};
}

TEST(ProbeConfig, TrimsUrlAndUserKeepsPasswordAndClampsLimits) {
    // The limits are 1000 to 15000 ms and 1 to 30 s, tried at, inside and outside their ends: 0
    // and 0 become 1000 and 1, 65535 s becomes 30. The blanks around the texts include Unicode
    // ones such as the no-break space, and "not a url" passes through because building a
    // configuration does not check the URL.
    const struct {
        ProbeForm form;
        const char* url;
        const char* user;
        const char* password;
        std::uint32_t timeout;
        std::uint16_t duration;
    } cases[] = {
        {form(" \u00a0rtsp://cam/1\u3000\t", "\u3000admin ", "  pa ss  ", 1001, 30), "rtsp://cam/1",
         "admin", "  pa ss  ", 1001, 30},
        {form("rtsp://cam", "", "", 0, 0), "rtsp://cam", "", "", 1000, 1},
        {form("", "", "", 1000, 31), "", "", "", 1000, 30},
        {form("\u2003", "\u00a0", "\u00a0", 15000, 65535), "", "", "\u00a0", 15000, 30},
        {form("not a url", "u", "p", 20000, 1), "not a url", "u", "p", 15000, 1},
    };
    for (const auto& c : cases) {
        const probe::ProbeConfig config = build_probe_config(c.form);
        EXPECT_EQ(config.url, c.url);
        EXPECT_EQ(config.username, c.user);
        EXPECT_EQ(config.password, c.password);
        EXPECT_EQ(config.connect_timeout_ms, c.timeout);
        EXPECT_EQ(config.probe_duration_secs, c.duration);
        EXPECT_EQ(config.transport, model::Transport::Udp);
    }
}

// The probe form's fields that loading a camera touches.
struct Form {
    std::string probe_url;
    // The starting values differ from what the test loads, so a field that was left alone can be
    // told from one that was set.
    std::string probe_username = "someone";
    std::string probe_password = " typed ";
    model::Transport probe_transport = model::Transport::AutoDual;
};

TEST(ProbeFormTarget, PasswordStaysOnlyForTheSameHostAndPort) {
    struct Case {
        const char* form_url;
        const char* camera_url;
        bool same;
    };
    // A missing port counts as the scheme's usual one: rtsp with :554 matches rtsp without a port,
    // but rtsp and rtsps on one host differ, being 554 and 322. An empty or unreadable form URL
    // matches nothing, so the password is dropped.
    const Case cases[] = {
        {"rtsp://10.0.0.5/live", "rtsp://10.0.0.5/other", true},
        {"rtsp://admin:pw@10.0.0.5:554/live", "rtsp://10.0.0.5/sub", true},
        {"  rtsp://Cam.Local/a ", "rtsp://cam.local/b", true},
        {"RTSP://10.0.0.5/live", "rtsp://10.0.0.5/live", true},
        {"rtsps://h:322/a", "rtsps://h/b", true},
        {"rtsp://10.0.0.5/live", "rtsp://10.0.0.6/live", false},
        {"rtsp://10.0.0.5:8554/live", "rtsp://10.0.0.5/live", false},
        {"rtsp://10.0.0.5/live", "rtsps://10.0.0.5/live", false},
        {"", "rtsp://10.0.0.5/live", false},
        {"not a url", "rtsp://10.0.0.5/live", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form_url);
        EXPECT_EQ(same_probe_target(c.form_url, c.camera_url), c.same);
        Form form{c.form_url};
        load_camera_into_probe_form(form, c.camera_url, "viewer", model::Transport::Udp);
        EXPECT_EQ(form.probe_url, c.camera_url);
        EXPECT_EQ(form.probe_username, "viewer");
        EXPECT_EQ(form.probe_transport, model::Transport::Udp);
        EXPECT_EQ(form.probe_password, c.same ? " typed " : "");

        // A second form is needed because loading has already replaced the URL of the first, which
        // the password decision depends on.
        Form pointed{c.form_url};
        point_probe_form_at(pointed, c.camera_url);
        EXPECT_EQ(pointed.probe_password, form.probe_password);
        EXPECT_EQ(pointed.probe_username, "someone") << "pointing leaves the user name";
    }
}

TEST(StatusNotice, ConstructorsSetTheirKind) {
    const struct {
        StatusNotice notice;
        NoticeKind kind;
    } cases[] = {
        {StatusNotice::info("t", "d"), NoticeKind::Info},
        {StatusNotice::success("t", "d"), NoticeKind::Success},
        {StatusNotice::success_with("t", "d"), NoticeKind::Success},
        {StatusNotice::warning("t", "d"), NoticeKind::Warning},
        {StatusNotice::warning_with("t", "d"), NoticeKind::Warning},
        {StatusNotice::error_with("t", "d"), NoticeKind::Error},
    };
    for (const auto& c : cases) {
        // The defaulted comparison covers all three fields, so exchanged texts would fail here as
        // well as a wrong kind.
        EXPECT_EQ(c.notice, (StatusNotice{"t", "d", c.kind}));
    }
}

}  // namespace
}  // namespace ondrel::transaction
