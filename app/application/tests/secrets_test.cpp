// No password or secret query value reaches the settings file or the
// program's output, whichever way it was typed.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app_fixture.hpp"

namespace ondrel::application::testing {
namespace {

class Secrets : public AppFixture {};

TEST_F(Secrets, NeitherTheSettingsFileNorTheOutputHoldsAPassword) {
    const fs::path config = dir / "xdg";
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    start({.user_settings_file = true});
    frame();

    probe::ProbeConfig probe;
    probe.url = "rtsp://viewer:urlpass1@127.0.0.1:9/live?token=querysecret1";
    probe.username = "viewer";
    probe.password = "formpass1";
    probe.connect_timeout_ms = 1000;
    probe.probe_duration_secs = 1;
    perform({actions::StartProbe{probe}});
    perform({actions::AddCamera{
        AddCameraRequest{.name = "Gate",
                         .url = "rtsp://admin:urlpass2@10.0.0.9/s?password=querysecret2",
                         .username = "",
                         .password = "formpass2",
                         .vendor = std::nullopt,
                         .watch = true,
                         .transport = model::Transport::Tcp}}});
    perform(
        {actions::DiagnoseCamera{"cam-1"}, actions::SetTheme{settings::ThemePreference::Light}});
    frame();
    app.reset();
    const std::string output =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    ::unsetenv("XDG_CONFIG_HOME");

    std::string written;
    for (const auto& entry : fs::recursive_directory_iterator(config)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        written.append(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(written.find("10.0.0.9"), std::string::npos) << "the camera was saved";
    ASSERT_NE(written.find("127.0.0.1:9"), std::string::npos) << "the probe was recorded";
    for (const char* secret :
         {"urlpass1", "formpass1", "querysecret1", "urlpass2", "formpass2", "querysecret2"}) {
        EXPECT_EQ(written.find(secret), std::string::npos) << secret << " in\n" << written;
        EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in\n" << output;
    }
}

}  // namespace
}  // namespace ondrel::application::testing
