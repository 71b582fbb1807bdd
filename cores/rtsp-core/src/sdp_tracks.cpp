/*
 * Turns an SDP text into one track for each format listed in each media section. parse_sdp_tracks
 * decodes and parses the text, settles the base URL, then collects each section's control, rtpmap
 * and fmtp data and passes them to build_track once per format. A failed parse or the lack of a
 * usable base URL fails the whole call, while problems within a track become warnings on it.
 */
#include <ondrel/rtsp/sdp.hpp>

#include <unordered_map>

#include <fmt/format.h>
#include <ondrel/base64/base64.hpp>
#include <ondrel/rtsp/sdp_description.hpp>
#include <ondrel/text/ascii.hpp>
#include <ondrel/text/utf8.hpp>
#include <ondrel/text/white_space.hpp>

namespace ondrel::rtsp {
namespace {

using PayloadIndex = std::unordered_map<std::uint8_t, std::string>;

// Entries "<payload type> <text>" of every attribute with this exact name.
PayloadIndex payload_index(const SdpMediaDescription& media, std::string_view name) {
    // "96 H264/90000" is stored as 96 with "H264/90000". Values without a space, or whose first
    // part is no 8-bit number, are skipped. A later entry for the same payload type replaces the
    // earlier one.
    PayloadIndex index;
    for (const auto& attribute : media.attributes) {
        if (attribute.name != name || !attribute.value) continue;
        const std::string_view value = *attribute.value;
        const auto space = value.find(' ');
        if (space == std::string_view::npos) continue;
        const auto payload_type = text::parse_u8(value.substr(0, space));
        if (!payload_type) continue;
        index.insert_or_assign(*payload_type, std::string(text::trim(value.substr(space + 1))));
    }
    return index;
}

// Static payload types (RFC 3551) used when a format has no rtpmap.
std::string_view static_rtpmap(std::string_view token) {
    if (token == "0") return "PCMU/8000";
    if (token == "8") return "PCMA/8000";
    if (token == "26") return "JPEG/90000";
    if (token == "33") return "MP2T/90000";
    // This has no "/", so build_track takes it as the codec and leaves the clock rate unset.
    return "unknown";
}

std::optional<std::vector<std::uint8_t>> decode_parameter_set(std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    if (auto padded = base64::decode(trimmed, base64::Padding::required)) return *padded;
    // Strips every trailing "=" and tries again, so a set with missing or surplus padding can
    // still be decoded.
    std::string_view unpadded = trimmed;
    while (!unpadded.empty() && unpadded.back() == '=') unpadded.remove_suffix(1);
    if (auto bare = base64::decode(unpadded, base64::Padding::optional)) return *bare;
    return std::nullopt;
}

// Empty pieces are kept and the result has at least one element, even for empty text, so
// build_track may read parts[0] unchecked. The pieces are views into text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // On the last piece end is npos, and substr cuts the oversized length down to what is
        // left.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::optional<std::string> param(const std::map<std::string, std::string>& params,
                                 const char* key) {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

// H.264 sets: the first SPS and PPS by NAL type, then by position.
void take_sprop_parameter_sets(std::string_view value, SdpMediaTrack& track) {
    // Empty pieces are dropped first, so that the fallback by position below counts real entries
    // only.
    std::vector<std::string_view> pieces;
    for (std::string_view piece : split(value, ',')) {
        piece = text::trim(piece);
        if (!piece.empty()) pieces.push_back(piece);
    }
    for (std::string_view piece : pieces) {
        auto bytes = decode_parameter_set(piece);
        if (!bytes || bytes->empty()) continue;
        // The low five bits of the first byte hold the H.264 NAL type, 7 for SPS and 8 for PPS:
        // 0x67 & 0x1F is 7 and 0x68 & 0x1F is 8.
        const std::uint8_t nal_type = (*bytes)[0] & 0x1F;
        if (nal_type == 7 && !track.sps_b64) track.sps_b64 = std::string(piece);
        if (nal_type == 8 && !track.pps_b64) track.pps_b64 = std::string(piece);
    }
    // Reached when the NAL types did not settle a slot. Text that does not decode may be stored
    // here, and build_track then adds a warning for it.
    if (!track.sps_b64 && !pieces.empty()) track.sps_b64 = std::string(pieces[0]);
    if (!track.pps_b64 && pieces.size() >= 2) track.pps_b64 = std::string(pieces[1]);
}

// Content-Base goes before Content-Location, and that before the request URL. If the chosen one
// does not parse, the request URL is tried next, not the other header. The call fails only when
// that does not parse either.
tl::expected<url::Url, std::string> base_url(std::string_view request_url,
                                             std::optional<std::string_view> content_base,
                                             std::optional<std::string_view> content_location) {
    const std::string_view first = content_base       ? *content_base
                                   : content_location ? *content_location
                                                      : request_url;
    if (auto parsed = url::parse(first)) return *parsed;
    auto fallback = url::parse(request_url);
    if (!fallback)
        return tl::unexpected("invalid SDP base URL: " + url::describe(fallback.error()));
    return *fallback;
}

SdpMediaTrack build_track(std::size_t index, const SdpMediaDescription& media,
                          std::string_view token, const PayloadIndex& rtpmaps,
                          const PayloadIndex& fmtps, const std::optional<std::string>& control,
                          const std::optional<std::string>& resolved_control) {
    SdpMediaTrack track;
    track.media = media.media;
    const auto payload_type = text::parse_u8(token);
    track.payload_type = payload_type;

    // The static name is the default and an rtpmap entry overrides it. The view may point into
    // rtpmaps, which outlives it here.
    std::string_view rtpmap = static_rtpmap(token);
    if (payload_type) {
        if (auto it = rtpmaps.find(*payload_type); it != rtpmaps.end()) rtpmap = it->second;
    }
    // "H264/90000" gives the codec "H264" and the clock rate 90000. Any third part, as in
    // "opus/48000/2", is not used.
    const auto parts = split(rtpmap, '/');
    track.codec = std::string(text::trim(parts[0]));
    if (parts.size() >= 2) track.clock_rate = text::parse_u32(text::trim(parts[1]));

    std::map<std::string, std::string> params;
    if (payload_type) {
        if (auto it = fmtps.find(*payload_type); it != fmtps.end()) {
            track.fmtp = it->second;
            params = parse_fmtp_params(it->second);
        }
    }
    // H.265 names its sets in separate parameters, while H.264 puts them in one comma-separated
    // list that has to be sorted out by NAL type.
    if (text::equals_ignore_ascii_case(track.codec, "h265") ||
        text::equals_ignore_ascii_case(track.codec, "hevc")) {
        track.sps_b64 = param(params, "sprop-sps");
        track.pps_b64 = param(params, "sprop-pps");
    } else if (auto sets = param(params, "sprop-parameter-sets")) {
        take_sprop_parameter_sets(*sets, track);
    }
    track.profile_level_id = param(params, "profile-level-id");
    track.packetization_mode = param(params, "packetization-mode");
    track.control = control;
    track.resolved_control = resolved_control;
    // The section index keeps ids apart when two sections use the same payload type: type 96 in
    // the second section gives "m1-pt96". A token that is no 8-bit number is used as written.
    track.id = payload_type ? fmt::format("m{}-pt{}", index, *payload_type)
                            : fmt::format("m{}-pt{}", index, token);

    if (!control) track.warnings.emplace_back("missing control attribute");
    if (!payload_type)
        track.warnings.push_back(fmt::format("invalid payload type mapping: {}", token));
    if (text::equals_ignore_ascii_case(track.codec, "h264") && !track.packetization_mode) {
        track.warnings.emplace_back("H264 fmtp missing packetization-mode");
    }
    // Pointers let one loop check both members without copying them. An absent set gives no
    // warning.
    for (auto [set, name] : {std::pair{&track.sps_b64, "SPS"}, std::pair{&track.pps_b64, "PPS"}}) {
        if (*set && !is_valid_parameter_set_base64(**set)) {
            track.warnings.push_back(
                fmt::format("{} in sprop-parameter-sets is not valid base64", name));
        }
    }
    return track;
}

}  // namespace

// Tells only whether the text decodes, with or without padding; the content of the set is not
// examined.
bool is_valid_parameter_set_base64(std::string_view text) {
    return decode_parameter_set(text).has_value();
}

// Keys are lowered, so callers must look them up in lower case. Pieces without "=" are dropped,
// and the last of several equal keys wins.
std::map<std::string, std::string> parse_fmtp_params(std::string_view fmtp) {
    std::map<std::string, std::string> params;
    for (std::string_view piece : split(fmtp, ';')) {
        piece = text::trim(piece);
        // Cutting at the first "=" leaves base64 padding in the value: "sprop-sps=AAA=" gives
        // "AAA=".
        const auto equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        params.insert_or_assign(text::to_ascii_lower(text::trim(piece.substr(0, equals))),
                                std::string(text::trim(piece.substr(equals + 1))));
    }
    return params;
}

std::optional<std::string> resolve_control_url(const url::Url& base,
                                               const std::optional<std::string>& control) {
    if (!control) return std::nullopt;
    // In SDP a control of "*" stands for the base URL itself.
    if (*control == "*") return url::href(base);
    if (url::parse(*control)) return *control;
    auto resolved = url::parse(*control, base);
    if (!resolved) return std::nullopt;
    return url::href(*resolved);
}

tl::expected<std::vector<SdpMediaTrack>, std::string> parse_sdp_tracks(
    std::string_view sdp, std::string_view request_url,
    std::optional<std::string_view> content_base,
    std::optional<std::string_view> content_location) {
    // Received bytes become text here, as everywhere else: a camera's stray
    // Latin-1 byte must not reach the session as invalid UTF-8.
    const std::string text = text::decode_utf8_lossy(sdp);
    auto description = parse_sdp(text);
    if (!description) return tl::unexpected("SDP parse failed: " + description.error());
    auto base = base_url(request_url, content_base, content_location);
    if (!base) return tl::unexpected(base.error());

    std::vector<SdpMediaTrack> tracks;
    for (std::size_t i = 0; i < description->media.size(); ++i) {
        const auto& media = description->media[i];
        std::optional<std::string> control;
        for (const auto& attribute : media.attributes) {
            // The first control attribute decides and ends the search, even when it has no value.
            // In that case control stays empty and each track of the section gets the
            // missing-control warning.
            if (attribute.name == "control") {
                control = attribute.value;
                break;
            }
        }
        // Worked out once per section, because all its formats share the control URL and the two
        // indexes.
        const auto resolved = resolve_control_url(*base, control);
        const auto rtpmaps = payload_index(media, "rtpmap");
        const auto fmtps = payload_index(media, "fmtp");
        // Tracks follow the order of the format list, and a section without formats yields none.
        for (std::string_view token : text::split_white_space(media.formats)) {
            tracks.push_back(build_track(i, media, token, rtpmaps, fmtps, control, resolved));
        }
    }
    return tracks;
}

}  // namespace ondrel::rtsp
