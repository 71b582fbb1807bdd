#pragma once

// The add-camera form's arithmetic: vendor templates, the URL the form
// derives, and the requests its buttons send. No drawing here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/discovery/discovered_camera.hpp"

namespace ondrel::wall {

struct VendorTemplate {
    std::string_view label;
    std::string_view main_path;
    std::string_view sub_path;
    std::uint16_t port = 554;

    [[nodiscard]] std::string_view path(std::uint8_t stream) const {
        return stream == 1 ? sub_path : main_path;
    }
};

// In the order of the vendor select.
inline constexpr std::array<VendorTemplate, 7> VENDOR_TEMPLATES{{
    {"Hikvision", "/Streaming/Channels/101", "/Streaming/Channels/102", 554},
    {"Dahua / Amcrest", "/cam/realmonitor?channel=1&subtype=0",
     "/cam/realmonitor?channel=1&subtype=1", 554},
    {"Axis", "/axis-media/media.amp", "/axis-media/media.amp?resolution=640x360", 554},
    {"Reolink", "/h264Preview_01_main", "/h264Preview_01_sub", 554},
    {"TP-Link Tapo", "/stream1", "/stream2", 554},
    {"UniFi Protect", "/s0", "/s2", 7447},
    {"MediaMTX / Generic", "/live", "/sub", 8554},
}};

inline constexpr std::string_view kPlaceholderHost = "192.168.1.100";

// The template at `index`, held to the table: a stray index reads the last.
[[nodiscard]] std::size_t clamp_template_index(std::uint64_t index);
[[nodiscard]] const VendorTemplate& vendor_template(std::uint64_t index);

// "rtsp://{host}:{port}{path}" of the trimmed host (the placeholder host when
// blank) and the template's main path for stream 0, its sub path otherwise.
[[nodiscard]] std::string build_template_stream_url(std::string_view host,
                                                    const VendorTemplate& vendor,
                                                    std::uint8_t stream);

// A host field that already holds a whole rtsp:// or rtsps:// URL, in any
// letter case: it is used as typed and never templated.
[[nodiscard]] bool is_full_stream_url(std::string_view host);

// What the form's host turns into when vendor, host or stream change: the
// trimmed URL as typed, the template URL, or nothing for a blank host (the
// probe URL is then left alone).
[[nodiscard]] std::optional<std::string> url_for_host(const application::ViewState& form);

// The URL the form stands for this frame: the host's URL, else the trimmed
// probe URL (possibly empty).
[[nodiscard]] std::string derived_camera_url(const application::ViewState& form);

// ":{port}{path}" of the chosen template and stream, shown muted while the
// form has no URL.
[[nodiscard]] std::string template_suffix(const application::ViewState& form);

// "Add & Watch Live": the form's name as typed, the derived URL unsanitised,
// the trimmed user name, the password as typed, the template's label, and
// UDP only when the form says UDP.
[[nodiscard]] application::AddCameraRequest form_add_request(const application::ViewState& form,
                                                             std::string url);

// What the form's buttons asked for in one frame.
struct FormSubmit {
    bool add_clicked = false;
    bool probe_clicked = false;
    bool host_entered = false;  // the host field let go of focus through Enter
};

// Acts on the frame's submit: Add & Watch (its click, or Enter in the host
// field, with a URL) appends the camera and empties name and host; else Probe
// writes the URL into the probe form and starts a probe of it. Add wins when
// both happen.
void submit_camera_form(application::ViewState& form, const std::string& url,
                        const FormSubmit& submit, std::vector<application::Action>& actions);

// "Add" on a discovered camera: its name, URL and vendor with the probe
// form's credentials and transport.
[[nodiscard]] application::AddCameraRequest discovered_add_request(
    const discovery::DiscoveredCamera& camera, const application::ViewState& form);

// The password field's placeholder: the hint up to its first "(" or "（",
// trimmed, else the fallback.
[[nodiscard]] std::string_view password_placeholder(std::string_view hint,
                                                    std::string_view fallback);

// The widths of the form's rows for an available width.
struct FormWidths {
    float w = 0.0F;        // the form's width, at least 180
    float col_w = 0.0F;    // first column of the two-column rows
    float probe_w = 0.0F;  // "Probe"
    float add_w = 0.0F;    // "Add & Watch Live"

    bool operator==(const FormWidths&) const = default;
};
[[nodiscard]] FormWidths form_widths(float available);

}  // namespace ondrel::wall
