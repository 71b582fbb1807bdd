/*
 * Turns the form's fields into a stream URL, add and probe requests, and row widths, without
 * drawing. The host decides the URL: a whole URL is taken as it is, a bare host goes through the
 * vendor template, and a blank one falls back to the probe URL. Only submit_camera_form changes
 * the form or appends actions; the other functions just compute values.
 */
#include "camera_form.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ondrel/text/ascii.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::wall {

// Compares in 64 bits before narrowing, so a huge index cannot wrap into a valid one. With seven
// templates, index 9 becomes 6. The at() in vendor_template therefore never throws.
std::size_t clamp_template_index(std::uint64_t index) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(index, VENDOR_TEMPLATES.size() - 1));
}

const VendorTemplate& vendor_template(std::uint64_t index) {
    return VENDOR_TEMPLATES.at(clamp_template_index(index));
}

std::string build_template_stream_url(std::string_view host, const VendorTemplate& vendor,
                                      std::uint8_t stream) {
    std::string_view trimmed = text::trim(host);
    // url_for_host turns a blank host away before it gets here, so the placeholder only serves
    // direct callers. For host " cam ", template index 5 and stream 1, the result has host cam,
    // port 7447 and path /s2.
    if (trimmed.empty()) trimmed = kPlaceholderHost;
    return fmt::format("rtsp://{}:{}{}", trimmed, vendor.port, vendor.path(stream));
}

// Looks at the scheme only; what follows it is not checked.
bool is_full_stream_url(std::string_view host) {
    const std::string_view trimmed = text::trim(host);
    return text::starts_with_ignore_ascii_case(trimmed, "rtsp://") ||
           text::starts_with_ignore_ascii_case(trimmed, "rtsps://");
}

std::optional<std::string> url_for_host(const application::ViewState& form) {
    const std::string_view host = text::trim(form.camera_host);
    if (host.empty()) return std::nullopt;
    if (is_full_stream_url(host)) return std::string(host);
    return build_template_stream_url(host, vendor_template(form.camera_template),
                                     form.camera_stream);
}

std::string derived_camera_url(const application::ViewState& form) {
    if (std::optional<std::string> url = url_for_host(form)) return std::move(*url);
    return std::string(text::trim(form.probe_url));
}

std::string template_suffix(const application::ViewState& form) {
    const VendorTemplate& vendor = vendor_template(form.camera_template);
    return fmt::format(":{}{}", vendor.port, vendor.path(form.camera_stream));
}

application::AddCameraRequest form_add_request(const application::ViewState& form,
                                               std::string url) {
    return application::AddCameraRequest{
        .name = form.camera_name,
        .url = std::move(url),
        .username = std::string(text::trim(form.probe_username)),
        .password = form.probe_password,
        .vendor = std::string(vendor_template(form.camera_template).label),
        .watch = true,
        .transport = form.probe_transport == model::Transport::Udp ? model::Transport::Udp
                                                                   : model::Transport::Tcp,
    };
}

void submit_camera_form(application::ViewState& form, const std::string& url,
                        const FormSubmit& submit, std::vector<application::Action>& actions) {
    // Needed even though the buttons are disabled without a URL, because Enter in the host field
    // reaches this point as well.
    if (url.empty()) return;
    if (submit.add_clicked || submit.host_entered) {
        // The request copies the fields before they are cleared. Credentials, vendor and stream
        // stay for the next camera.
        actions.emplace_back(application::actions::AddCamera{form_add_request(form, url)});
        form.camera_name.clear();
        form.camera_host.clear();
    } else if (submit.probe_clicked) {
        // Written first because build_probe_config reads the form.
        form.probe_url = url;
        actions.emplace_back(
            application::actions::StartProbe{transaction::build_probe_config(form)});
    }
}

// Passes the form's transport on unchanged, whereas form_add_request turns everything but UDP into
// TCP.
application::AddCameraRequest discovered_add_request(const discovery::DiscoveredCamera& camera,
                                                     const application::ViewState& form) {
    return application::AddCameraRequest{
        .name = camera.name,
        .url = camera.rtsp_url,
        .username = std::string(text::trim(form.probe_username)),
        .password = form.probe_password,
        .vendor = camera.vendor,
        .watch = true,
        .transport = form.probe_transport,
    };
}

// The result is a view into one of the arguments, so their text has to outlive it. "Password
// (optional)" gives "Password", while a hint that starts with the bracket gives the fallback.
// Without a bracket both searches return npos and the whole hint is kept.
std::string_view password_placeholder(std::string_view hint, std::string_view fallback) {
    // The CJK catalogs open their aside with the full-width bracket.
    const std::size_t cut = std::min(hint.find('('), hint.find("\uFF08"));
    const std::string_view head = text::trim(hint.substr(0, cut));
    return head.empty() ? fallback : head;
}

// For 250 available, the columns start with 122, the probe button is capped at 78 and the add
// button gets 166. At the minimum of 180 these are 87, 64 and 110, so the floors of 84 and 100
// matter only if that minimum is lowered.
FormWidths form_widths(float available) {
    FormWidths out;
    out.w = std::max(available, 180.0F);
    out.col_w = std::max(std::floor((out.w - 6.0F) / 2.0F), 84.0F);
    out.probe_w = std::min(std::floor(out.w * 0.36F), 78.0F);
    out.add_w = std::max(out.w - 6.0F - out.probe_w, 100.0F);
    return out;
}

}  // namespace ondrel::wall
