// The add-camera form without a window: template URLs, the URL the form
// derives, the requests it sends, and what a saved-camera click loads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dock/camera_form.hpp"
#include "ondrel/application/view_state.hpp"

namespace ondrel::wall {
namespace {

using application::Action;
using application::ViewState;
using model::Transport;
namespace act = application::actions;

TEST(TemplateUrl, BuildsFromHostTemplateAndStream) {
    struct Case {
        std::string_view host;
        std::size_t vendor;
        std::uint8_t stream;
        std::string_view url;
    };
    const Case cases[] = {
        {"192.168.1.100", 3, 1, "rtsp://192.168.1.100:554/h264Preview_01_sub"},
        {"10.0.0.7", 0, 0, "rtsp://10.0.0.7:554/Streaming/Channels/101"},
        {"cam.local", 1, 1, "rtsp://cam.local:554/cam/realmonitor?channel=1&subtype=1"},
        {"10.0.0.8", 5, 0, "rtsp://10.0.0.8:7447/s0"},
        {"", 5, 1, "rtsp://192.168.1.100:7447/s2"},
        {"   ", 6, 0, "rtsp://192.168.1.100:8554/live"},
        {" \t10.1.1.1 \n", 6, 1, "rtsp://10.1.1.1:8554/sub"},
        {"10.0.0.9", 2, 1, "rtsp://10.0.0.9:554/axis-media/media.amp?resolution=640x360"},
        {"10.0.0.4", 4, 0, "rtsp://10.0.0.4:554/stream1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build_template_stream_url(c.host, VENDOR_TEMPLATES[c.vendor], c.stream), c.url)
            << c.host << " / " << c.vendor;
    }
    EXPECT_EQ(VENDOR_TEMPLATES[5].label, "UniFi Protect");
    EXPECT_EQ(VENDOR_TEMPLATES[6].label, "MediaMTX / Generic");
}

TEST(TemplateUrl, AStrayTemplateIndexReadsTheLastRow) {
    for (const std::uint64_t index : {6ULL, 7ULL, 200ULL, ~0ULL}) {
        EXPECT_EQ(&vendor_template(index), &VENDOR_TEMPLATES[6]) << index;
    }
    ViewState form;
    form.camera_template = 1'000'000;
    form.camera_host = "10.0.0.2";
    EXPECT_EQ(derived_camera_url(form), "rtsp://10.0.0.2:8554/live");
    form.camera_host.clear();
    EXPECT_EQ(template_suffix(form), ":8554/live");
}

TEST(DerivedUrl, FollowsHostTemplateStreamAndProbeUrl) {
    struct Case {
        std::string_view host;
        std::string_view probe_url;
        std::uint64_t vendor;
        std::uint8_t stream;
        std::string_view url;
    };
    const Case cases[] = {
        // A plain host is templated.
        {"192.168.1.100", "", 3, 1, "rtsp://192.168.1.100:554/h264Preview_01_sub"},
        // A full URL is used as typed, trimmed, whatever the letter case.
        {"  rtsp://u:p@10.0.0.3/x  ", "", 3, 1, "rtsp://u:p@10.0.0.3/x"},
        {"RTSP://10.0.0.3/Main", "", 0, 0, "RTSP://10.0.0.3/Main"},
        {"rtsps://10.0.0.3:322/s", "", 5, 1, "rtsps://10.0.0.3:322/s"},
        {"RtSpS://h/x", "", 0, 0, "RtSpS://h/x"},
        // A blank host falls back to the probe URL, trimmed, possibly empty.
        {"", "  rtsp://other/stream ", 0, 0, "rtsp://other/stream"},
        {"   ", "", 0, 0, ""},
        // Bad input is kept as typed: the monitor refuses it later.
        {"my camera host", "", 0, 0, "rtsp://my camera host:554/Streaming/Channels/101"},
        {"10.0.0.1:99999", "", 0, 0, "rtsp://10.0.0.1:99999:554/Streaming/Channels/101"},
        {"http://10.0.0.1/a", "", 0, 0, "rtsp://http://10.0.0.1/a:554/Streaming/Channels/101"},
    };
    for (const Case& c : cases) {
        ViewState form;
        form.camera_host = c.host;
        form.probe_url = c.probe_url;
        form.camera_template = c.vendor;
        form.camera_stream = c.stream;
        EXPECT_EQ(derived_camera_url(form), c.url) << "host " << c.host;
    }
}

TEST(DerivedUrl, OnlyLowerOrUpperCaseRtspSchemesCountAsFullUrls) {
    for (const char* full : {"rtsp://a", "RTSP://a", "rtsps://a", "RTSPS://a", "  rtsp://a"}) {
        EXPECT_TRUE(is_full_stream_url(full)) << full;
    }
    for (const char* host : {"", "rtsp:/a", "rtsp", "http://a", "10.0.0.1", "rtspx://a"}) {
        EXPECT_FALSE(is_full_stream_url(host)) << host;
    }
}

TEST(DerivedUrl, SuffixShowsTheTemplatePortAndPath) {
    ViewState form;
    EXPECT_EQ(template_suffix(form), ":554/Streaming/Channels/101");
    form.camera_template = 5;
    form.camera_stream = 1;
    EXPECT_EQ(template_suffix(form), ":7447/s2");
}

ViewState filled_form(Transport transport) {
    ViewState form;
    form.camera_name = " Gate ";
    form.camera_host = "10.0.0.9";
    form.camera_template = 3;
    form.probe_username = "  viewer ";
    form.probe_password = " pw with blanks ";
    form.probe_url = "rtsp://before/";
    form.probe_transport = transport;
    form.probe_timeout_ms = 0;
    form.probe_duration_secs = 99;
    return form;
}

TEST(Submit, AddAndProbeByClickEnterAndBoth) {
    const std::string url = "rtsp://admin:secret@10.0.0.9:554/h264Preview_01_main";
    struct Case {
        const char* name;
        FormSubmit submit;
        Transport transport;
        bool adds;
        bool probes;
        Transport added_transport;
    };
    const Case cases[] = {
        {"add click", {true, false, false}, Transport::AutoDual, true, false, Transport::Tcp},
        {"enter in host", {false, false, true}, Transport::Udp, true, false, Transport::Udp},
        {"add over probe", {true, true, false}, Transport::Tcp, true, false, Transport::Tcp},
        {"probe only", {false, true, false}, Transport::AutoDual, false, true, Transport::Tcp},
        {"nothing", {}, Transport::Udp, false, false, Transport::Udp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewState form = filled_form(c.transport);
        std::vector<Action> actions;
        submit_camera_form(form, url, c.submit, actions);
        ASSERT_EQ(actions.size(), c.adds || c.probes ? 1U : 0U);
        if (c.adds) {
            const auto* add = std::get_if<act::AddCamera>(&actions[0]);
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(add->request,
                      (application::AddCameraRequest{.name = " Gate ",
                                                     .url = url,
                                                     .username = "viewer",
                                                     .password = " pw with blanks ",
                                                     .vendor = std::string("Reolink"),
                                                     .watch = true,
                                                     .transport = c.added_transport}));
            EXPECT_EQ(form.camera_name, "");
            EXPECT_EQ(form.camera_host, "");
            EXPECT_EQ(form.probe_username, "  viewer ");
            EXPECT_EQ(form.probe_password, " pw with blanks ");
            EXPECT_EQ(form.probe_url, "rtsp://before/");
        }
        if (c.probes) {
            const auto* probe = std::get_if<act::StartProbe>(&actions[0]);
            ASSERT_NE(probe, nullptr);
            EXPECT_EQ(form.probe_url, url);
            EXPECT_EQ(probe->config.url, url);
            EXPECT_EQ(probe->config.username, "viewer");
            EXPECT_EQ(probe->config.password, " pw with blanks ");
            EXPECT_EQ(probe->config.transport, Transport::AutoDual);
            EXPECT_EQ(probe->config.connect_timeout_ms, 1000U);
            EXPECT_EQ(probe->config.probe_duration_secs, 30U);
            EXPECT_EQ(form.camera_host, "10.0.0.9");
        }
    }
}

TEST(Submit, WithoutAUrlNothingHappens) {
    ViewState form = filled_form(Transport::Tcp);
    std::vector<Action> actions;
    submit_camera_form(form, "", {true, true, true}, actions);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(form.camera_name, " Gate ");
}

TEST(Submit, DiscoveredCameraKeepsTheFormTransport) {
    const discovery::DiscoveredCamera camera{.host = "10.0.0.5",
                                             .name = "Door",
                                             .vendor = "Axis",
                                             .rtsp_url = "rtsp://10.0.0.5:554/axis-media/media.amp",
                                             .hardware = std::nullopt,
                                             .xaddr = std::nullopt};
    for (const Transport t : {Transport::AutoDual, Transport::Udp, Transport::Tcp}) {
        ViewState form = filled_form(t);
        EXPECT_EQ(discovered_add_request(camera, form),
                  (application::AddCameraRequest{.name = "Door",
                                                 .url = camera.rtsp_url,
                                                 .username = "viewer",
                                                 .password = " pw with blanks ",
                                                 .vendor = std::string("Axis"),
                                                 .watch = true,
                                                 .transport = t}));
    }
}

TEST(FormText, PasswordPlaceholderIsTheHintBeforeItsBracketAsciiOrFullWidth) {
    EXPECT_EQ(password_placeholder("Password (memory-only, never persisted)", "Auth"), "Password");
    EXPECT_EQ(password_placeholder("Passwort", "Auth"), "Passwort");
    EXPECT_EQ(password_placeholder("  (only a bracket)", "Auth"), "Auth");
    EXPECT_EQ(password_placeholder("", "Auth"), "Auth");
    EXPECT_EQ(password_placeholder("密码（仅存于内存，从不保存）", "Auth"), "密码");
    EXPECT_EQ(password_placeholder("パスワード（メモリ内のみ、保存されません）", "Auth"),
              "パスワード");
    EXPECT_EQ(password_placeholder("비밀번호 (메모리에만 보관)", "Auth"), "비밀번호");
    // Whichever bracket comes first ends it.
    EXPECT_EQ(password_placeholder("Key（a (b)", "Auth"), "Key");
    EXPECT_EQ(password_placeholder("Key (a（b)", "Auth"), "Key");
    EXPECT_EQ(password_placeholder("（仅内存）", "Auth"), "Auth");
}

TEST(FormText, WidthsFollowTheAvailableWidth) {
    struct Case {
        float available;
        FormWidths widths;
    };
    const Case cases[] = {
        {320.0F, {320.0F, 157.0F, 78.0F, 236.0F}}, {180.0F, {180.0F, 87.0F, 64.0F, 110.0F}},
        {100.0F, {180.0F, 87.0F, 64.0F, 110.0F}},  {171.0F, {180.0F, 87.0F, 64.0F, 110.0F}},
        {201.0F, {201.0F, 97.0F, 72.0F, 123.0F}},
    };
    for (const Case& c : cases) EXPECT_EQ(form_widths(c.available), c.widths) << c.available;
}

TEST(SavedCameraClick, LoadsTheCameraAndKeepsThePasswordOnlyForTheSamePeer) {
    const settings::SavedCamera camera{.id = "cam-2",
                                       .name = "Yard",
                                       .sanitized_url = "rtsp://10.0.0.2/live",
                                       .username = "ops",
                                       .transport = Transport::Udp,
                                       .vendor = std::nullopt};
    struct Case {
        std::string_view probe_url;
        bool keeps;
    };
    const Case cases[] = {
        {"rtsp://10.0.0.2/other", true},
        {"rtsp://admin:x@10.0.0.2:554/live", true},
        {"RTSP://10.0.0.2/live", true},
        {"rtsp://10.0.0.3/live", false},
        {"rtsp://10.0.0.2:8554/live", false},
        {"", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        ViewState form;
        form.probe_url = c.probe_url;
        form.probe_username = "someone";
        form.probe_password = "typed";
        form.probe_transport = Transport::Tcp;
        application::load_saved_camera_into_form(form, camera);
        EXPECT_EQ(form.probe_password, c.keeps ? "typed" : "") << c.probe_url;
        EXPECT_EQ(form.selected_camera, "cam-2");
        EXPECT_EQ(form.probe_url, "rtsp://10.0.0.2/live");
        EXPECT_EQ(form.probe_username, "ops");
        EXPECT_EQ(form.probe_transport, Transport::Udp);
    }
}

}  // namespace
}  // namespace ondrel::wall
