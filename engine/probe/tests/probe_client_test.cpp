#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "ondrel/probe/probe_client.hpp"
#include "ondrel/probe/probe_config.hpp"
#include "ondrel/probe/user_agent.hpp"

namespace ondrel::probe {
namespace {

TEST(UserAgentTest, PresetTexts) {
    const std::pair<std::uint8_t, std::string_view> table[] = {
        {0, "Ondrel/2.0"},   {1, "LibVLC/3.0.21 (LIVE555 Streaming Media)"},
        {2, "Lavf61.7.100"}, {3, "OpenCV/4.10 FFmpeg"},
        {4, "go2rtc/1.9.8"},
    };
    for (const auto& [index, text] : table) {
        const auto preset = user_agent_preset_from_byte(index);
        ASSERT_TRUE(preset) << int{index};
        EXPECT_EQ(user_agent_text(*preset), text);
    }
    EXPECT_FALSE(user_agent_preset_from_byte(5));
    EXPECT_EQ(ProbeConfig{}.user_agent, UserAgentPreset::Ondrel);
}

TEST(ProbeClientTest, FreshConnectionState) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
    asio::ip::tcp::socket socket(io);
    socket.connect(acceptor.local_endpoint());
    const ProbeClient client(std::move(socket), url::parse("rtsp://127.0.0.1/live").value());
    EXPECT_EQ(client.cseq, 1u);
    EXPECT_EQ(client.nonce_count, 0u);
    EXPECT_EQ(client.message_count, 0u);
    EXPECT_EQ(client.connection.max_body_bytes, 16777216u);
    EXPECT_EQ(client.server_ip, asio::ip::make_address("127.0.0.1"));
    EXPECT_FALSE(client.challenge);
    EXPECT_FALSE(client.session_id);
    EXPECT_FALSE(client.cancel.is_cancelled());

    // A stream whose peer cannot be read falls back to the loopback address.
    asio::ip::tcp::socket unconnected(io);
    const ProbeClient orphan(std::move(unconnected), url::parse("rtsp://cam/").value());
    EXPECT_EQ(orphan.server_ip, asio::ip::make_address("127.0.0.1"));
}

TEST(CancelTokenTest, CopiesShareOneFlagThatOnlyEverSets) {
    const CancelToken token;
    const CancelToken copy = token;
    const CancelView view(copy);
    EXPECT_FALSE(view.is_cancelled());
    token.cancel();
    EXPECT_TRUE(copy.is_cancelled());
    EXPECT_TRUE(view.is_cancelled());
    EXPECT_FALSE(CancelToken{}.is_cancelled());
}

}  // namespace
}  // namespace ondrel::probe
