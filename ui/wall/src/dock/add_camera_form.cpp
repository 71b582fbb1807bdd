/*
 * Draws the add-camera form from top to bottom and edits the caller's draft in place as it goes. A
 * vendor choice, a host edit or a click on a stream button rewrites the probe URL from the host.
 * Once the inputs have run, the URL is derived a single time, and that value feeds the preview
 * line, the enabled state of the buttons and the submit. No request is built here: the clicks go
 * to submit_camera_form, which appends the action.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "camera_form.hpp"
#include "dock_views.hpp"
#include "dock_widgets.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/secret_field.hpp"
#include "ondrel/ecomp/select.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/rtsp/redaction.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::wall {
namespace {

constexpr ecomp::IconId kAddWatchIcon = 129;
constexpr ecomp::IconId kProbeIcon = 177;
// form_widths subtracts the same gap as a literal 6, so the two have to change together or the
// columns no longer add up to the form's width.
constexpr float kRowGap = 6.0F;
const gui::FontId kUrlFont{10.5F, gui::FontFamily::Monospace, {}};
constexpr std::string_view kShowSecret = "Show secret";
constexpr std::string_view kHideSecret = "Hide secret";

// Gives the form's text fields their common look. The widget edits through the text pointer, so
// the string has to live in the draft and not in a temporary. The fixed id text has to be unique
// among the fields.
ecomp::SecretFieldOptions field(std::string_view id, std::string* text,
                                std::string_view placeholder, float width) {
    ecomp::SecretFieldOptions o;
    o.id = gui::Id::from_text(id);
    o.text = text;
    o.placeholder = placeholder;
    o.width = width;
    o.size = ecomp::ControlSize::Small;
    o.show_label = kShowSecret;
    o.hide_label = kHideSecret;
    return o;
}

// The template URL of the form's host, when the host is neither blank nor a
// whole URL: what a vendor or stream choice writes into the probe URL.
void retemplate_probe_url(ViewState& draft) {
    if (text::trim(draft.camera_host).empty() || is_full_stream_url(draft.camera_host)) return;
    draft.probe_url = build_template_stream_url(
        draft.camera_host, vendor_template(draft.camera_template), draft.camera_stream);
}

}  // namespace

// The order of the steps matters: inputs first, then the derived URL, then the buttons and the
// submit. Deriving the URL earlier would preview and send the values of the frame before.
void show_add_camera_form(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                          std::vector<Action>& actions) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    ui.set_item_spacing({ui.item_spacing().x, 7.0F});
    show_dock_title_row(ui, texts.lookup(i18n::keys::wall_add_title), std::nullopt);

    const FormWidths widths = form_widths(ui.available_width());
    const float w = widths.w;

    // Options stand in table order, so the chosen position can be stored directly as
    // camera_template.
    std::array<ecomp::SelectOption, VENDOR_TEMPLATES.size()> options{};
    for (std::size_t i = 0; i < VENDOR_TEMPLATES.size(); ++i) {
        options[i].label = VENDOR_TEMPLATES[i].label;
        options[i].detail = VENDOR_TEMPLATES[i].main_path;
    }
    ecomp::SelectOptions vendor;
    vendor.id = gui::Id::from_text("rtsp-wall-vendor-select");
    vendor.width = std::max(w, 72.0F);
    vendor.size = ecomp::ControlSize::Small;
    // A stray index in the draft is shown as the last template, the same one vendor_template would
    // use for the URL.
    std::optional<std::size_t> chosen = clamp_template_index(draft.camera_template);
    // Acts only on a change. Retemplating on every frame would overwrite a probe URL typed
    // elsewhere.
    if (ecomp::select(ui, vendor, options, chosen).changed && chosen &&
        *chosen < VENDOR_TEMPLATES.size()) {
        draft.camera_template = *chosen;
        retemplate_probe_url(draft);
    }

    (void)ecomp::secret_field(ui,
                              field("rtsp-wall-cam-name", &draft.camera_name,
                                    texts.lookup(i18n::keys::wall_name_hint), std::max(w, 64.0F)));
    const gui::Response host = ecomp::secret_field(
        ui, field("rtsp-wall-cam-host", &draft.camera_host,
                  texts.lookup(i18n::keys::wall_host_hint), std::max(w, 64.0F)));
    // The probe URL follows each edit of the host. Emptying the host leaves it as it was, and
    // derived_camera_url then falls back to it, so the form can still have a URL.
    if (host.changed) {
        if (std::optional<std::string> url = url_for_host(draft)) draft.probe_url = std::move(*url);
    }
    // Enter alone is not enough, since it could belong to another widget; losing focus alone also
    // happens on a click elsewhere. Only both in the same frame count as a submit.
    const bool host_submitted = host.lost_focus && ui.ctx().input().key_pressed(gui::Key::Enter);

    show_camera_credentials_row(ui, draft, w, widths.col_w);
    if (show_stream_choice_row(ui, draft, w, widths.col_w)) retemplate_probe_url(draft);

    const std::string url = derived_camera_url(draft);
    // Without a URL the line shows the port and path the template would add, so it keeps its place
    // in the form either way.
    if (url.empty()) {
        show_elided_line(ui, template_suffix(draft), kUrlFont, tokens.text_muted);
    } else {
        // Sanitised for display only; the submit below gets the URL as derived.
        show_elided_line(ui, rtsp::sanitize_url(url), kUrlFont, tokens.accent_strong);
    }

    const AddCameraClicks clicks =
        show_add_camera_buttons(ui, !url.empty(), snapshot.probe_running, w);
    // Comes last because adding a camera empties the name and host that the rows above have just
    // drawn.
    submit_camera_form(draft, url, {clicks.add, clicks.probe, host_submitted}, actions);
}

// User name and password are stored in the probe fields of the draft, so adding and probing use
// the same credentials. The second column takes the rest of the row: for w 201 the first is 97 and
// the second 201 - 6 - 97 = 98, so the odd unit is not lost.
void show_camera_credentials_row(gui::Ui& ui, ViewState& draft, float w, float col_w) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    show_control_row(ui, kRowGap, [&](gui::Ui& row) {
        (void)ecomp::secret_field(
            row, field("rtsp-wall-cam-user", &draft.probe_username,
                       texts.lookup(i18n::keys::bar_username_hint), std::max(col_w, 64.0F)));
        ecomp::SecretFieldOptions pass =
            field("rtsp-wall-cam-pass", &draft.probe_password,
                  password_placeholder(texts.lookup(i18n::keys::bar_password_hint),
                                       texts.lookup(i18n::keys::bar_auth)),
                  std::max(w - kRowGap - col_w, 64.0F));
        // Set for the password only; the name, host and user fields use the same widget without
        // setting it.
        pass.masked = true;
        (void)ecomp::secret_field(row, pass);
    });
}

// Returns true for a click on either button, even the one already selected, so clicking the
// current stream writes the template URL into the probe URL again.
bool show_stream_choice_row(gui::Ui& ui, ViewState& draft, float w, float col_w) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    bool clicked = false;
    show_control_row(ui, kRowGap, [&](gui::Ui& row) {
        const std::array<std::pair<std::string_view, float>, 2> choices{{
            {texts.lookup(i18n::keys::wall_main_stream), col_w},
            {texts.lookup(i18n::keys::wall_sub_stream), w - kRowGap - col_w},
        }};
        // The position in choices is the stream number itself: 0 is main and 1 is sub, as
        // VendorTemplate::path expects. Reordering the buttons would swap the streams.
        for (std::uint8_t stream = 0; stream < choices.size(); ++stream) {
            ecomp::ButtonOptions b;
            b.label = choices[stream].first;
            b.min_width = choices[stream].second;
            b.variant = ecomp::ButtonVariant::Ghost;
            b.size = ecomp::ControlSize::Small;
            b.selected = draft.camera_stream == stream;
            if (ecomp::show_button(row, b).clicked) {
                clicked = true;
                draft.camera_stream = stream;
            }
        }
    });
    return clicked;
}

// Measures both buttons before drawing either, as the layout depends on their combined width. The
// returned clicks are already filtered by the enabled conditions.
AddCameraClicks show_add_camera_buttons(gui::Ui& ui, bool url_ready, bool probe_running, float w) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const FormWidths widths = form_widths(w);
    ecomp::ButtonOptions add;
    add.label = texts.lookup(i18n::keys::wall_add_watch);
    add.leading_icon = kAddWatchIcon;
    add.variant = ecomp::ButtonVariant::Primary;
    add.size = ecomp::ControlSize::Small;
    ecomp::ButtonOptions probe;
    probe.label = texts.lookup(i18n::keys::bar_probe);
    probe.leading_icon = kProbeIcon;
    probe.variant = ecomp::ButtonVariant::Secondary;
    probe.size = ecomp::ControlSize::Small;
    probe.min_width = widths.probe_w;
    // A longer translation widens a button past its share: the add button
    // takes what the probe button leaves of the row, and when its own label
    // needs more than that the two stack, each as wide as the form.
    const float probe_width = ecomp::button_width(ui, probe);
    // With w 200 the probe share is 72. If its label fits, the add button gets 200 - 6 - 72 = 122
    // and both stand in one row. If the probe button needs 110, the add button is held at 100, and
    // 100 + 6 + 110 = 216 is too wide, so they stack.
    add.min_width = std::max(widths.w - kRowGap - probe_width, 100.0F);
    // The extra 0.5 keeps float rounding from stacking two buttons that fill the row exactly.
    const bool stacked = ecomp::button_width(ui, add) + kRowGap + probe_width > widths.w + 0.5F;
    if (stacked) {
        add.min_width = widths.w;
        probe.min_width = widths.w;
    }
    AddCameraClicks clicks;
    const auto add_button = [&](gui::Ui& row) {
        with_enabled(row, url_ready, [&](gui::Ui& region) {
            // The condition is repeated so that a click counts only while a URL is there, whatever
            // the widget reports.
            clicks.add = ecomp::show_button(region, add).clicked && url_ready;
        });
    };
    const auto probe_button = [&](gui::Ui& row) {
        // A running probe blocks another probe but not adding a camera.
        with_enabled(row, url_ready && !probe_running, [&](gui::Ui& region) {
            clicks.probe = ecomp::show_button(region, probe).clicked && url_ready && !probe_running;
        });
    };
    if (stacked) {
        show_control_row(ui, kRowGap, add_button);
        show_control_row(ui, kRowGap, probe_button);
    } else {
        show_control_row(ui, kRowGap, [&](gui::Ui& row) {
            add_button(row);
            probe_button(row);
        });
    }
    return clicks;
}

}  // namespace ondrel::wall
