/*
 * Takes a connected client through OPTIONS, DESCRIBE, SETUP and PLAY and reports playing, a
 * redirect or the boundary where it stopped. Each request outside SETUP goes through
 * send_with_auth, so a 401 seen here is what remained after any retry. The SDP from DESCRIBE fills
 * the draft, configures the depacketisers and supplies the tracks for setup_tracks, whose channel
 * pairs go to the analyzer. This order matters: PLAY needs the session granted by SETUP, and the
 * analyzer must know the channels before the capture begins.
 */
#include "ondrel/probe/handshake.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/rtsp/sdp.hpp>
#include <ondrel/text/ascii.hpp>

#include "ondrel/probe/auth_retry.hpp"
#include "ondrel/probe/track_setup.hpp"

namespace ondrel::probe {

namespace {

using model::Boundary;

bool is_auth_status(std::uint16_t status) {
    return status == 401 || status == 403;
}

std::optional<std::string> redirect_target(const RtspReply& reply) {
    // A 301 or 302 without a Location also yields nothing, and the handshake then treats it like
    // other statuses below 400.
    if (reply.status_code != 301 && reply.status_code != 302) return std::nullopt;
    return rtsp::find_header(reply.headers, "Location");
}

// Built outside the coroutines: g++ 12 cannot copy string literals from a
// braced list into a coroutine frame.
rtsp::RtspHeaders single_header(std::string name, std::string value) {
    rtsp::RtspHeaders headers;
    headers.emplace_back(std::move(name), std::move(value));
    return headers;
}

HandshakeFailed failed(Boundary boundary, std::string message) {
    return HandshakeFailed{boundary, std::move(message)};
}

}  // namespace

bool compare_tracks_video_first(const rtsp::SdpMediaTrack& a, const rtsp::SdpMediaTrack& b) {
    // Video maps to 0 and everything else to 1, so two audio tracks compare as equal, as a strict
    // weak ordering requires.
    const auto key = [](const rtsp::SdpMediaTrack& track) {
        return text::equals_ignore_ascii_case(track.media, "video") ? 0 : 1;
    };
    return key(a) < key(b);
}

asio::awaitable<HandshakeOutcome> probe_handshake(ProbeClient& client, asio::ip::address local_ip,
                                                  bool udp) {
    const std::string url = url::href(client.request_url);

    // A server without OPTIONS (405, 501) may still describe and play.
    auto options = co_await send_with_auth(client, "OPTIONS", url, {});
    if (!options) co_return failed(Boundary::Control, options.error());
    // Tested before the status checks: following the redirect is left to the caller, and no
    // further request is sent on this connection.
    if (auto target = redirect_target(*options)) co_return HandshakeRedirect{std::move(*target)};
    const std::uint16_t options_status = options->status_code;
    if (is_auth_status(options_status)) {
        co_return failed(Boundary::Auth, fmt::format("OPTIONS rejected ({})", options_status));
    }
    // A 404 stops here with "OPTIONS failed (404)", while a 405 goes on to DESCRIBE.
    if (options_status >= 400 && options_status != 405 && options_status != 501) {
        co_return failed(Boundary::Control, fmt::format("OPTIONS failed ({})", options_status));
    }

    auto describe = co_await send_with_auth(client, "DESCRIBE", url,
                                            single_header("Accept", "application/sdp"));
    if (!describe) co_return failed(Boundary::Control, describe.error());
    if (auto target = redirect_target(*describe)) co_return HandshakeRedirect{std::move(*target)};
    const std::uint16_t describe_status = describe->status_code;
    if (is_auth_status(describe_status)) {
        co_return failed(Boundary::Auth, fmt::format("DESCRIBE rejected ({})", describe_status));
    }
    if (describe_status >= 400) {
        co_return failed(Boundary::Control, fmt::format("DESCRIBE failed ({})", describe_status));
    }

    // Held in named locals because the views handed to the parser point into these strings, just
    // as `body` points into the reply.
    const auto content_base = rtsp::find_header(describe->headers, "Content-Base");
    const auto content_location = rtsp::find_header(describe->headers, "Content-Location");
    const std::string_view body(reinterpret_cast<const char*>(describe->body.data()),
                                describe->body.size());
    auto tracks = rtsp::parse_sdp_tracks(
        body, url, content_base ? std::optional<std::string_view>(*content_base) : std::nullopt,
        content_location ? std::optional<std::string_view>(*content_location) : std::nullopt);
    if (!tracks) co_return failed(Boundary::Control, tracks.error());

    // The draft and the depacketisers get the full track list, including tracks that are left out
    // of SETUP below.
    client.live.draft.ingest_sdp_tracks(*tracks);
    media::configure(client.live.h264, *tracks);
    media::configure(client.live.h265, *tracks);

    // A track without a resolved control URL gives SETUP nothing to address.
    std::vector<rtsp::SdpMediaTrack> selected;
    std::copy_if(
        tracks->begin(), tracks->end(), std::back_inserter(selected),
        [](const rtsp::SdpMediaTrack& track) { return track.resolved_control.has_value(); });
    // The order audio, video, application becomes video, audio, application, and setup_tracks
    // works through the tracks in that order.
    std::stable_sort(selected.begin(), selected.end(), compare_tracks_video_first);
    if (selected.empty()) {
        co_return failed(Boundary::Control, "SDP contains no SETUP-capable media tracks.");
    }

    auto pairs = co_await setup_tracks(client, selected, udp, local_ip);
    if (!pairs) co_return std::move(pairs.error());
    // Only the tracks that were really set up are passed on, each with its channel.
    media::set_tracks(client.live.analyzer, std::move(*pairs));

    // PLAY always names the connection's URL, whatever Content-Base said.
    const auto session_headers = [&client] {
        // Built afresh on each call, since the first PLAY moves its headers away and the second
        // needs the Session header again.
        rtsp::RtspHeaders headers;
        if (client.session_id) headers.emplace_back("Session", *client.session_id);
        return headers;
    };
    rtsp::RtspHeaders play_headers = single_header("Range", "npt=0.000-");
    for (auto& header : session_headers()) play_headers.push_back(std::move(header));
    auto play = co_await send_with_auth(client, "PLAY", url, std::move(play_headers));
    if (!play) co_return failed(Boundary::Control, play.error());
    // Not const, because a second PLAY replaces it and the check at the end judges the last
    // answer.
    std::uint16_t play_status = play->status_code;
    // Some servers refuse the Range header; they get one PLAY without it.
    if (play_status == 400 || play_status == 456 || play_status == 457 || play_status == 501) {
        auto again = co_await send_with_auth(client, "PLAY", url, session_headers());
        if (!again) co_return failed(Boundary::Control, again.error());
        play_status = again->status_code;
    }
    if (play_status >= 400) {
        // A 401 or 403 is put down to Auth; other refusals, such as 454, count as Control.
        co_return failed(is_auth_status(play_status) ? Boundary::Auth : Boundary::Control,
                         fmt::format("PLAY failed ({})", play_status));
    }
    co_return HandshakePlaying{};
}

}  // namespace ondrel::probe
