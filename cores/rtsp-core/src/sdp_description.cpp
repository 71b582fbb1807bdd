/*
 * Parses SDP text into its media sections and their attributes. The first line that is not blank
 * must be a v= line; after it, each m= line opens a section and later a= lines attach to the
 * newest one. Other well-formed lines are accepted and ignored, as are a= lines before the first
 * m= line.
 */
#include <ondrel/rtsp/sdp_description.hpp>

#include <fmt/format.h>
#include <ondrel/text/lines.hpp>
#include <ondrel/text/white_space.hpp>

namespace ondrel::rtsp {
namespace {

bool is_type_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Cuts the next space-separated field off the front of `rest`.
std::string_view next_field(std::string_view& rest) {
    // Skips leading spaces, so a run of spaces counts as one separator. An empty result means that
    // no field was left.
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = rest.find(' ');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return field;
}

}  // namespace

tl::expected<SdpDescription, std::string> parse_sdp(std::string_view text) {
    SdpDescription description;
    bool seen_version = false;
    std::size_t line_number = 0;
    for (std::string_view line : text::split_lines(text)) {
        ++line_number;
        // Blank lines are skipped but still counted, so error messages give the line's real
        // position.
        if (text::trim(line).empty()) continue;
        if (line.size() < 2 || line[1] != '=' || !is_type_letter(line[0])) {
            return tl::unexpected(fmt::format("line {} is not a <type>=<value> line", line_number));
        }
        const char type = line[0];
        const std::string_view value = line.substr(2);
        if (!seen_version) {
            if (type != 'v') {
                return tl::unexpected(fmt::format(
                    "line {} comes before the v= line that must open a description", line_number));
            }
            seen_version = true;
            // The version value itself is not checked.
            continue;
        }
        if (type == 'm') {
            std::string_view rest = value;
            const std::string_view media = next_field(rest);
            const std::string_view port = next_field(rest);
            const std::string_view protocol = next_field(rest);
            // Testing the last field is enough, because an earlier one can be empty only if
            // nothing follows it.
            if (protocol.empty()) {
                return tl::unexpected(
                    fmt::format("line {}: m= line needs media, port and protocol", line_number));
            }
            (void)port;
            // For "video 0 RTP/AVP 96 97" the rest is now "96 97", the format list. The port must
            // be present but is not stored.
            description.media.push_back({std::string(media), std::string(rest), {}});
        } else if (type == 'a' && !description.media.empty()) {
            // "recvonly" gets a name and no value, while "x:" gets an empty value, so the two stay
            // distinct.
            const auto colon = value.find(':');
            SdpAttribute attribute;
            attribute.name = std::string(value.substr(0, colon));
            if (colon != std::string_view::npos)
                attribute.value = std::string(value.substr(colon + 1));
            description.media.back().attributes.push_back(std::move(attribute));
        }
    }
    if (!seen_version) return tl::unexpected(std::string("the description is empty"));
    return description;
}

}  // namespace ondrel::rtsp
