/*
 * Chooses a vendor name and stream path by looking for known words in what a camera reports about
 * itself. The three optional texts are joined and lower-cased, then tested against an ordered
 * table, with a fallback when no row matches.
 */
#include "vendor_guess.hpp"

#include <array>

#include <fmt/format.h>

#include "ondrel/text/ascii.hpp"

namespace ondrel::discovery {
namespace {

// Needles must be lower case, as the text they are sought in is.
struct VendorRow {
    std::array<std::string_view, 3> needles;  // unused slots stay empty
    std::string_view vendor;
    std::string_view stream_path;
};

// Tried in order; the first row with a needle in the guess text wins.
constexpr std::array<VendorRow, 6> kVendors{{
    {{"hikvision", "ds-2"}, "Hikvision", "/Streaming/Channels/101"},
    {{"dahua", "amcrest", "ipc-h"}, "Dahua / Amcrest", "/cam/realmonitor?channel=1&subtype=0"},
    {{"axis"}, "Axis", "/axis-media/media.amp"},
    {{"reolink"}, "Reolink", "/h264Preview_01_main"},
    {{"tapo", "tp-link"}, "TP-Link Tapo", "/stream1"},
    {{"ubnt", "unifi"}, "UniFi Protect", "/s0"},
}};

constexpr std::string_view kFallbackVendor = "ONVIF Camera";
constexpr std::string_view kFallbackPath = "/stream1";

}  // namespace

VendorGuess guess_vendor(const std::optional<std::string>& manufacturer,
                         const std::optional<std::string>& name,
                         const std::optional<std::string>& hardware) {
    // The spaces keep a needle from matching across two fields. Manufacturer "Acme" with name
    // "AXIS Lobby" becomes "acme axis lobby " and selects Axis.
    const std::string guess = text::to_ascii_lower(fmt::format(
        "{} {} {}", manufacturer.value_or(""), name.value_or(""), hardware.value_or("")));
    for (const VendorRow& row : kVendors) {
        for (std::string_view needle : row.needles) {
            // An empty needle is found in any text, so without this test the first row's unused
            // slot would always win.
            if (!needle.empty() && guess.find(needle) != std::string::npos)
                return {std::string(row.vendor), row.stream_path};
        }
    }
    // A reported manufacturer is kept in its own spelling, paired with the fallback path.
    return {manufacturer.value_or(std::string(kFallbackVendor)), kFallbackPath};
}

}  // namespace ondrel::discovery
