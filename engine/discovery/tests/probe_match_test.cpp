/*
 * Checks in tables how the text of one datagram becomes a camera, then checks the helpers for XML
 * text, scope values and vendor guesses on their own. The parser tests pass a datagram and a
 * sender address to parse_probe_match and compare the whole camera, so a changed helper rule can
 * show up both there and in the helper's own table. Further tests cover texts that must be refused
 * and very large or truncated input. The tables also pin down lenient behaviour, such as accepting
 * any text that contains onvif, so a stricter parser would fail them.
 */
#include "ondrel/discovery/probe_match.hpp"

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "camera_printer.hpp"
#include "vendor_guess.hpp"

namespace ondrel::discovery {
namespace {

// A ProbeMatch as cameras send it, with the prefixes and the Scopes and
// XAddrs elements given.
std::string answer(std::string_view scopes, std::string_view xaddrs, std::string_view soap = "s",
                   std::string_view disco = "d") {
    // Numbered placeholders let one argument fill many places: {0} is the SOAP prefix and {1} the
    // discovery prefix. Changing them shows that the parser doesn't depend on the usual s and d.
    std::string body = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<{0}:Envelope xmlns:{0}=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:{1}=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
        "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">"
        "<{0}:Header><a:MessageID>uuid:5f2c1a9e-0b7d-4c3e-9a41-2d8e6f7a1b3c</a:MessageID>"
        "<a:RelatesTo>uuid:0d9b7c52-3e1f-4a8b-b6c4-7e2f9a0d5c18</a:RelatesTo></{0}:Header>"
        "<{0}:Body><{1}:ProbeMatches><{1}:ProbeMatch>"
        "<a:EndpointReference><a:Address>urn:uuid:4a8f2e91-1c7b-4d3a-8e6f-0b5c9d2a7e14"
        "</a:Address></a:EndpointReference>"
        "<{1}:Types>dn:NetworkVideoTransmitter tds:Device</{1}:Types>",
        soap, disco);
    // An empty argument leaves the element out entirely, so such cases test a missing element and
    // not an empty one. The same holds for XAddrs; note that {0} is the discovery prefix in these
    // two calls.
    if (!scopes.empty()) body += fmt::format("<{0}:Scopes>{1}</{0}:Scopes>", disco, scopes);
    if (!xaddrs.empty()) body += fmt::format("<{0}:XAddrs>{1}</{0}:XAddrs>", disco, xaddrs);
    body += fmt::format(
        "<{1}:MetadataVersion>1</{1}:MetadataVersion></{1}:ProbeMatch></{1}:ProbeMatches>"
        "</{0}:Body></{0}:Envelope>",
        soap, disco);
    return body;
}

constexpr std::string_view kSender = "10.0.0.7";

// The label appears in the failure trace, and expected lists host, name, vendor, rtsp_url,
// hardware and xaddr in that order.
struct MatchCase {
    std::string label;
    std::string text;
    DiscoveredCamera expected;
};

TEST(ParseProbeMatch, FillsTheCameraFromScopesAndXAddrs) {
    const MatchCase cases[] = {
        {"hikvision answer with two service addresses",
         answer("onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/Profile/Streaming "
                "onvif://www.onvif.org/name/HIKVISION%20DS-2CD2143G0-I "
                "onvif://www.onvif.org/hardware/DS-2CD2143G0-I "
                "onvif://www.onvif.org/location/city/hangzhou",
                "http://192.168.1.64/onvif/device_service http://[fe80::1]/onvif/device_service"),
         {"192.168.1.64", "HIKVISION DS-2CD2143G0-I", "Hikvision",
          "rtsp://192.168.1.64:554/Streaming/Channels/101", "DS-2CD2143G0-I",
          "http://192.168.1.64/onvif/device_service"}},
        {"other prefixes, mixed-case scopes, underscores and %20",
         answer("\n  ONVIF://www.ONVIF.org/Name/Front_Door%20Cam\tonvif://WWW.onvif.org/MFR/AXIS\n",
                "  http://192.168.1.80:8080/onvif/device_service  ", "SOAP-ENV", "wsdd"),
         {"192.168.1.80", "Front Door Cam", "Axis", "rtsp://192.168.1.80:554/axis-media/media.amp",
          std::nullopt, "http://192.168.1.80:8080/onvif/device_service"}},
        {"elements without any prefix",
         "<ProbeMatch><Scopes>onvif://www.onvif.org/mfr/Reolink</Scopes>"
         "<XAddrs>http://192.168.1.90:8000/onvif/device_service</XAddrs></ProbeMatch>",
         {"192.168.1.90", "Reolink (192.168.1.90)", "Reolink",
          "rtsp://192.168.1.90:554/h264Preview_01_main", std::nullopt,
          "http://192.168.1.90:8000/onvif/device_service"}},
        {"mfr-only answer without XAddrs takes the sender's address",
         answer("onvif://www.onvif.org/mfr/Acme_Vision", ""),
         {"10.0.0.7", "Acme Vision (10.0.0.7)", "Acme Vision", "rtsp://10.0.0.7:554/stream1",
          std::nullopt, std::nullopt}},
        {"an empty name scope gives an empty name, no fallback",
         answer("onvif://www.onvif.org/name/ onvif://www.onvif.org/hardware/IPC-HDW2431T",
                "http://192.168.1.108/onvif/device_service"),
         {"192.168.1.108", "", "Dahua / Amcrest",
          "rtsp://192.168.1.108:554/cam/realmonitor?channel=1&subtype=0", "IPC-HDW2431T",
          "http://192.168.1.108/onvif/device_service"}},
        {"a name scope of white space only is empty too",
         answer("onvif://www.onvif.org/name/%20_ onvif://www.onvif.org/mfr/Amcrest", ""),
         {"10.0.0.7", "", "Dahua / Amcrest",
          "rtsp://10.0.0.7:554/cam/realmonitor?channel=1&subtype=0", std::nullopt, std::nullopt}},
        {"hardware in lower case and no name: named after the hardware",
         answer("onvif://www.onvif.org/hardware/ds-2cd1023g0e-i", "http://192.168.1.65/onvif"),
         {"192.168.1.65", "ds-2cd1023g0e-i", "Hikvision",
          "rtsp://192.168.1.65:554/Streaming/Channels/101", "ds-2cd1023g0e-i",
          "http://192.168.1.65/onvif"}},
        {"no known scope: the generic label and the host",
         answer("onvif://www.onvif.org/type/NetworkVideoTransmitter "
                "onvif://www.onvif.org/location/country/nl",
                "http://192.168.1.20/onvif/device_service"),
         {"192.168.1.20", "ONVIF Camera (192.168.1.20)", "ONVIF Camera",
          "rtsp://192.168.1.20:554/stream1", std::nullopt,
          "http://192.168.1.20/onvif/device_service"}},
        {"an empty mfr scope gives an empty vendor",
         answer("onvif://www.onvif.org/mfr/", "http://192.168.1.21/onvif"),
         {"192.168.1.21", " (192.168.1.21)", "", "rtsp://192.168.1.21:554/stream1", std::nullopt,
          "http://192.168.1.21/onvif"}},
        {"a later scope of the same kind replaces the earlier",
         answer("onvif://www.onvif.org/name/First onvif://www.onvif.org/mfr/UBNT "
                "onvif://www.onvif.org/name/Second",
                "http://192.168.1.30/onvif"),
         {"192.168.1.30", "Second", "UniFi Protect", "rtsp://192.168.1.30:554/s0", std::nullopt,
          "http://192.168.1.30/onvif"}},
        {"XAddrs that is no absolute URL keeps the sender's address",
         answer("onvif://www.onvif.org/mfr/TP-LINK", "192.168.1.40/onvif/device_service"),
         {"10.0.0.7", "TP-Link Tapo (10.0.0.7)", "TP-Link Tapo", "rtsp://10.0.0.7:554/stream1",
          std::nullopt, "192.168.1.40/onvif/device_service"}},
        {"XAddrs with an empty host keeps the sender's address",
         answer("", "file:///onvif"),
         {"10.0.0.7", "ONVIF Camera (10.0.0.7)", "ONVIF Camera", "rtsp://10.0.0.7:554/stream1",
          std::nullopt, "file:///onvif"}},
        {"host names and IPv6 hosts as the URL standard writes them",
         answer("", "http://[FE80:0:0::1]:8080/onvif http://192.168.1.2/onvif"),
         {"[fe80::1]", "ONVIF Camera ([fe80::1])", "ONVIF Camera", "rtsp://[fe80::1]:554/stream1",
          std::nullopt, "http://[FE80:0:0::1]:8080/onvif"}},
        {"domain host lower-cased",
         answer("", "http://Cam-Garage.LOCAL/onvif"),
         {"cam-garage.local", "ONVIF Camera (cam-garage.local)", "ONVIF Camera",
          "rtsp://cam-garage.local:554/stream1", std::nullopt, "http://Cam-Garage.LOCAL/onvif"}},
        {"any text naming onvif counts as an answer",
         "hello onvif",
         {"10.0.0.7", "ONVIF Camera (10.0.0.7)", "ONVIF Camera", "rtsp://10.0.0.7:554/stream1",
          std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto camera = parse_probe_match(c.text, std::string(kSender));
        // Ends the test before the dereference below if the parser refused the text.
        ASSERT_TRUE(camera.has_value());
        EXPECT_EQ(*camera, c.expected);
    }
}

TEST(ParseProbeMatch, SkipsDatagramsThatAreNoOnvifAnswer) {
    // Besides empty text, these are an SSDP notice, which shares the multicast address with
    // WS-Discovery but uses another port, and a Hello whose element is XAddr without the final s.
    const std::string texts[] = {
        "", "NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nNT: upnp:rootdevice\r\n\r\n",
        "<Envelope><Body><Hello><XAddr>http://1.2.3.4/</XAddr></Hello></Body></Envelope>",
        "ONVIF probematch xaddrs",  // the markers are case-sensitive
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_probe_match(text, std::string(kSender)), std::nullopt);
    }
}

TEST(ParseProbeMatch, StaysBoundedOnHostileAnswers) {
    // 64 KiB of nested, never closed tags.
    std::string nested;
    while (nested.size() < 64 * 1024) nested += "<d:ProbeMatch><d:XAddrs><d:Scopes>";
    // The text counts as an answer because it contains ProbeMatch, but with no "</" in it no
    // element has an end. The host therefore falls back to the sender and xaddr stays empty.
    const auto from_nested = parse_probe_match(nested, std::string(kSender));
    ASSERT_TRUE(from_nested.has_value());
    EXPECT_EQ(from_nested->host, kSender);
    EXPECT_EQ(from_nested->xaddr, std::nullopt);

    // Thousands of scope items: the last name wins.
    std::string scopes;
    // The trailing space separates each scope from the next, and i ends at 4999, hence the name
    // cam4999 below.
    for (int i = 0; i < 5000; ++i) scopes += fmt::format("onvif://www.onvif.org/name/cam{} ", i);
    const auto from_scopes = parse_probe_match(answer(scopes, ""), std::string(kSender));
    ASSERT_TRUE(from_scopes.has_value());
    EXPECT_EQ(from_scopes->name, "cam4999");

    // Cut off inside the element, as a truncated datagram would be.
    const std::string full = answer("onvif://www.onvif.org/name/Gate", "http://192.168.1.5/onvif");
    // The bounds take in both the empty and the complete text. Whether a prefix is accepted
    // depends on where the cut falls, so only the lasting rule is checked: a returned camera has a
    // host. A cut inside XAddrs, for example, leaves no closing tag to end the address, and the
    // sender is used.
    for (std::size_t size = 0; size <= full.size(); ++size) {
        const auto camera = parse_probe_match(std::string_view(full).substr(0, size), "10.0.0.1");
        if (camera) {
            EXPECT_FALSE(camera->host.empty());
        }
    }
}

// The tag is given bare, without prefix or brackets. An expected nullopt stands for blank text as
// well as for a missing or unterminated element.
struct ExtractCase {
    std::string text;
    std::string tag;
    std::optional<std::string> expected;
};

// The results follow from finding the tag name directly followed by ">", taking the text up to the
// next "</" and trimming it. In <Scopes MatchBy="x">a</Scopes> the first "Scopes>" belongs to the
// closing tag and no "</" comes after it, so there is no value.
TEST(ExtractXmlText, TakesTheTextUpToTheNextClosingTag) {
    // The no-break space U+00A0 and the ideographic space U+3000 show that trimming covers Unicode
    // white space, not just ASCII.
    const ExtractCase cases[] = {
        {"<d:XAddrs> http://a/ </d:XAddrs>", "XAddrs", "http://a/"},
        {"<XAddrs>x</XAddrs><XAddrs>y</XAddrs>", "XAddrs", "x"},
        {"<a:Scopes>\u00A0one two\u3000\n</a:Scopes>", "Scopes", "one two"},
        // Attributes hide the start tag; the closing tag is found instead.
        {"<Scopes MatchBy=\"x\">a</Scopes>tail</Other>", "Scopes", "tail"},
        {"<Scopes MatchBy=\"x\">a</Scopes>", "Scopes", std::nullopt},
        // A longer name ending in the tag matches too; no prefix check.
        {"<d:MyScopes>z</d:MyScopes>", "Scopes", "z"},
        // Nested elements are not walked: the text ends at the first "</".
        {"<Scopes><i>v</i></Scopes>", "Scopes", "<i>v"},
        {"<Scopes>  \t </Scopes>", "Scopes", std::nullopt},
        {"<Scopes>unterminated", "Scopes", std::nullopt},
        {"<Scopes>", "Scopes", std::nullopt},
        {"no tags", "Scopes", std::nullopt},
        {"", "Scopes", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(extract_xml_text(c.text, c.tag), c.expected);
    }
}

// Underscores and %20 become spaces, %2F in either case becomes a slash, and the ends are trimmed
// afterwards: "%20_Lobby__%20" turns into two spaces, Lobby and three spaces, then "Lobby". Other
// escapes, such as %C3 or %25, and the incomplete "%2" stay as they are.
TEST(DecodeOnvifScopeValue, DecodesOnlySpacesAndSlashes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Front_Door%20Cam", "Front Door Cam"},
        {"Front%20Door_Cam", "Front Door Cam"},
        {"Site%2FGate%2fNorth", "Site/Gate/North"},
        {"caf%C3%A9%41%25", "caf%C3%A9%41%25"},
        {"%20_Lobby__%20", "Lobby"},
        {"_%20_", ""},
        {"", ""},
        {"%2", "%2"},
        {"Caméra_Entrée", "Caméra Entrée"},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(decode_onvif_scope_value(value), expected);
    }
}

// The three optionals stand in the order of guess_vendor's parameters. In the rows {} means that
// the scope was absent, which differs from a present but empty string.
struct VendorCase {
    std::optional<std::string> manufacturer, name, hardware;
    std::string vendor;
    std::string path;
};

// Needles are matched without regard to case in all three values. When none is found, the
// manufacturer becomes the label as it stands, even if empty; name and hardware never do, so
// "Anything" and "Else" without a manufacturer give "ONVIF Camera".
TEST(GuessVendor, FirstRowWithANeedleWins) {
    // The row with "tp" and "-link" joins to "tp -link", which doesn't contain "tp-link", so the
    // label falls back to the manufacturer "tp". Reordering the vendor rows would break the two
    // cases that contain needles of two vendors.
    const VendorCase cases[] = {
        {"HIKVISION", {}, {}, "Hikvision", "/Streaming/Channels/101"},
        {{}, {}, "DS-2CD2T47G2", "Hikvision", "/Streaming/Channels/101"},
        {"Dahua", {}, {}, "Dahua / Amcrest", "/cam/realmonitor?channel=1&subtype=0"},
        {{}, "Amcrest Doorbell", {}, "Dahua / Amcrest", "/cam/realmonitor?channel=1&subtype=0"},
        {{}, {}, "IPC-HFW1230S", "Dahua / Amcrest", "/cam/realmonitor?channel=1&subtype=0"},
        {"AXIS", {}, {}, "Axis", "/axis-media/media.amp"},
        {"Reolink", {}, {}, "Reolink", "/h264Preview_01_main"},
        {{}, "Tapo C200", {}, "TP-Link Tapo", "/stream1"},
        {"TP-Link", {}, {}, "TP-Link Tapo", "/stream1"},
        {"Ubiquiti", "UniFi G4", {}, "UniFi Protect", "/s0"},
        {{}, {}, "UBNT-G3", "UniFi Protect", "/s0"},
        // Earlier rows win over later ones, wherever the needle is.
        {"Axis", {}, "made by Hikvision", "Hikvision", "/Streaming/Channels/101"},
        {"Reolink", "axis", {}, "Axis", "/axis-media/media.amp"},
        // Values are joined by spaces, so a needle cannot span two of them.
        {"tp", "-link", {}, "tp", "/stream1"},
        {"Vendor X", {}, {}, "Vendor X", "/stream1"},
        {"", {}, {}, "", "/stream1"},
        {{}, "Anything", "Else", "ONVIF Camera", "/stream1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor);
        const VendorGuess guess = guess_vendor(c.manufacturer, c.name, c.hardware);
        EXPECT_EQ(guess.vendor, c.vendor);
        // The path is compared by content, since one side is a view and the other an owned string.
        EXPECT_EQ(guess.stream_path, c.path);
    }
}

}  // namespace
}  // namespace ondrel::discovery
