/*
 * Draws the toolbar's controls and the credentials strip, and turns clicks and Enter into actions
 * or draft edits. Both are laid out from the right, so the code shows first what stands furthest
 * right. The start button and Enter in the URL field share url_ready and append_start, so they
 * agree on when a start is possible and what it does. Opening a capture, starting and stopping are
 * queued as actions; the transport, the strip toggle, the settings dialog and the typed texts
 * change the draft directly.
 */
#include <algorithm>
#include <variant>

#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/icon_button.hpp"
#include "ondrel/ecomp/secret_field.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "toolbar.hpp"

namespace ondrel::shell {

namespace {

namespace act = application::actions;
using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;
using ecomp::ButtonVariant;

constexpr float kControlSpacing = 6.0F;
constexpr float kUrlMinWidth = 150.0F;
constexpr float kUrlMaxWidth = 320.0F;
constexpr float kUrlFloor = 64.0F;
constexpr float kCredentialSpacing = 8.0F;
constexpr float kAuthLabelSize = 11.5F;
constexpr float kUserWidth = 150.0F;
constexpr float kPasswordWidth = 230.0F;

constexpr ecomp::IconId kIconPreferences = 101;
constexpr ecomp::IconId kIconOpen = 51;
constexpr ecomp::IconId kIconStop = 106;
constexpr ecomp::IconId kIconProbe = 104;
constexpr ecomp::IconId kIconWatch = 129;
constexpr ecomp::IconId kIconAuthClosed = 137;
constexpr ecomp::IconId kIconAuthOpen = 138;
constexpr ecomp::IconId kIconUrl = 169;

constexpr std::string_view kShowSecret = "Show secret";
constexpr std::string_view kHideSecret = "Hide secret";

// Probe on the analysis tabs, watch on the Live Wall.
void append_start(const AppSnapshot& snapshot, const ViewState& draft,
                  std::vector<Action>& actions) {
    // Decided by the snapshot's tab, the same value that picks the button's label and icon, so the
    // label matches what is started.
    if (snapshot.active_tab == WorkspaceTab::Wall) {
        actions.emplace_back(act::AddCamera{watch_request(draft)});
    } else {
        actions.emplace_back(act::StartProbe{transaction::build_probe_config(draft)});
    }
}

// Enter without the command modifier: ImGui ends an edit on Ctrl+Enter as on
// Enter, and that press belongs to the Ctrl+Enter shortcut, which would
// otherwise start a second probe.
bool plain_enter_pressed(const gui::InputFrame& input) {
    // Reads the raw events because losing focus alone does not tell which key ended the edit.
    // Consumed events are skipped, so an Enter already taken elsewhere does not count. Only Ctrl
    // and the command modifier rule a press out; Enter with Shift still passes.
    const auto events = input.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (input.is_consumed(i)) continue;
        const auto* key = std::get_if<gui::KeyEvent>(&events[i]);
        if (key != nullptr && key->pressed && key->key == gui::Key::Enter && !key->modifiers.ctrl &&
            !key->modifiers.command) {
            return true;
        }
    }
    return false;
}

// Trims only for the test: a URL of nothing but spaces is not ready, while the draft keeps the
// text as typed.
bool url_ready(const ViewState& draft) {
    return !text::trim(draft.probe_url).empty();
}

// Wraps the button in a child area, since the disabled state belongs to the area and not to the
// button's options. The child copies the layout, so the button still lines up from the right. The
// response is carried out through the callback's capture.
gui::Response show_button_enabled_if(gui::Ui& area, const ecomp::ButtonOptions& options,
                                     bool enabled) {
    gui::Response response;
    gui::UiBuilder b;
    b.disabled = !enabled;
    b.layout = area.layout();
    area.child(std::move(b),
               [&](gui::Ui& inner) { response = ecomp::show_button(inner, options); });
    return response;
}

}  // namespace

// Leaves 8 points beside the field, then keeps to the limits: 300 available gives 292, 500 gives
// 320, and 100 gives 150, which is more than the room there is.
float toolbar_url_width(float available) {
    return std::max(std::clamp(available - 8.0F, kUrlMinWidth, kUrlMaxWidth), kUrlFloor);
}

// The switch has no default, so a compiler that checks enum switches can point out a transport
// added later. Udp falls out to the final return, which closes the round.
model::Transport next_transport(model::Transport transport) {
    switch (transport) {
        case model::Transport::AutoDual:
            return model::Transport::Tcp;
        case model::Transport::Tcp:
            return model::Transport::Udp;
        case model::Transport::Udp:
            break;
    }
    return model::Transport::AutoDual;
}

// Copies the form, so later edits in the draft do not reach a request already queued. The URL goes
// in untrimmed, and fields not set here keep their defaults.
application::AddCameraRequest watch_request(const ViewState& draft) {
    application::AddCameraRequest request;
    request.url = draft.probe_url;
    request.username = draft.probe_username;
    request.password = draft.probe_password;
    request.watch = true;
    request.transport = draft.probe_transport;
    return request;
}

void show_toolbar_controls(gui::Ui& area, const ecomp::CatalogRef& catalog, ViewState& draft,
                           std::vector<Action>& actions, const AppSnapshot& snapshot) {
    area.set_item_spacing({kControlSpacing, area.item_spacing().y});
    // A repeated pass of the frame sees the same click on a draft that
    // already took it: the toggles act on the first pass only.
    const bool first_pass = area.ctx().pass_index() == 0;

    ecomp::IconButtonOptions prefs;
    prefs.tooltip = catalog.lookup(i18n::keys::menu_settings);
    prefs.icon = kIconPreferences;
    prefs.variant = ButtonVariant::Ghost;
    // Needs no first_pass check: setting the same dialog twice leaves the same result.
    if (ecomp::show_icon_button(area, prefs).clicked) draft.active_modal = ActiveModal::Settings;

    ecomp::ButtonOptions open;
    open.label = catalog.lookup(i18n::keys::bar_open);
    open.leading_icon = kIconOpen;
    open.variant = ButtonVariant::Ghost;
    if (ecomp::show_button(area, open).clicked) actions.emplace_back(act::OpenCaptureDialog{});

    // Stop takes the place of the start button while a probe runs, so a second one cannot be
    // started from here. The Enter path below makes the same check for itself.
    if (snapshot.probe_running) {
        ecomp::ButtonOptions stop;
        stop.label = catalog.lookup(i18n::keys::bar_stop);
        stop.leading_icon = kIconStop;
        stop.variant = ButtonVariant::DangerSubtle;
        if (ecomp::show_button(area, stop).clicked) actions.emplace_back(act::StopProbe{});
    } else {
        const bool wall = snapshot.active_tab == WorkspaceTab::Wall;
        ecomp::ButtonOptions go;
        go.label = catalog.lookup(wall ? i18n::keys::wall_watch : i18n::keys::bar_probe);
        go.leading_icon = wall ? kIconWatch : kIconProbe;
        go.variant = ButtonVariant::Primary;
        const bool ready = url_ready(draft);
        // Readiness is tested again beside the click, so an empty URL starts nothing whatever the
        // response reports.
        if (show_button_enabled_if(area, go, ready).clicked && ready) {
            append_start(snapshot, draft, actions);
        }
    }

    ecomp::ButtonOptions chip;
    chip.label = model::display_text(draft.probe_transport);
    chip.variant = ButtonVariant::Secondary;
    // Without the first_pass check, a click handled in two passes would step twice, from AutoDual
    // past Tcp to Udp. The label was made before the step, so it shows the new transport from the
    // next pass on.
    if (ecomp::show_button(area, chip).clicked && first_pass) {
        draft.probe_transport = next_transport(draft.probe_transport);
    }

    ecomp::IconButtonOptions auth;
    auth.tooltip = catalog.lookup(i18n::keys::bar_auth);
    auth.icon = draft.show_auth_strip ? kIconAuthOpen : kIconAuthClosed;
    auth.variant = ButtonVariant::Ghost;
    auth.selected = draft.show_auth_strip;
    // Two flips in one frame would cancel out and the strip would not open. show_toolbar reads the
    // flag after this returns, so the strip follows the click within the pass.
    if (ecomp::show_icon_button(area, auth).clicked && first_pass) {
        draft.show_auth_strip = !draft.show_auth_strip;
    }

    ecomp::SecretFieldOptions url;
    url.id = gui::Id::from_text("rtsp-toolbar-url");
    url.text = &draft.probe_url;
    // The URL field comes last because available_width must be what the other controls have left
    // over.
    url.width = toolbar_url_width(area.available_width());
    url.placeholder = catalog.lookup(i18n::keys::bar_url_hint);
    url.show_label = kShowSecret;
    url.hide_label = kHideSecret;
    url.leading_icon = kIconUrl;
    const gui::Response field = ecomp::secret_field(area, url);
    gui::InputFrame& input = area.ctx().input();
    // Leaving the field by a click or Tab starts nothing; it takes an Enter that is still
    // unconsumed. That Enter is consumed before the start is queued, so a further check of the
    // same input does not start again.
    if (field.lost_focus && plain_enter_pressed(input) && !snapshot.probe_running &&
        url_ready(draft)) {
        (void)input.consume_key(gui::Modifiers::none(), gui::Key::Enter);
        append_start(snapshot, draft, actions);
    }
}

// Shown from the right: password, user name, label. On screen they read label, user name,
// password. Both strings are edited in place through pointers, so they must outlive the call.
void show_credentials_fields(gui::Ui& area, std::string& username, std::string& password,
                             const ecomp::CatalogRef& catalog, gui::Color32 muted) {
    area.set_item_spacing({kCredentialSpacing, area.item_spacing().y});

    ecomp::SecretFieldOptions pass;
    pass.id = gui::Id::from_text("rtsp-auth-pass");
    pass.text = &password;
    // Set for the password alone; the user name field below leaves the option at its default.
    pass.masked = true;
    pass.show_label = kShowSecret;
    pass.hide_label = kHideSecret;
    pass.size = ecomp::ControlSize::Small;
    pass.width = kPasswordWidth;
    pass.placeholder = catalog.lookup(i18n::keys::bar_password_hint);
    (void)ecomp::secret_field(area, pass);

    ecomp::SecretFieldOptions user;
    user.id = gui::Id::from_text("rtsp-auth-user");
    user.text = &username;
    user.show_label = kShowSecret;
    user.hide_label = kHideSecret;
    user.size = ecomp::ControlSize::Small;
    user.width = kUserWidth;
    user.placeholder = catalog.lookup(i18n::keys::bar_username_hint);
    (void)ecomp::secret_field(area, user);

    (void)area.label_styled(catalog.lookup(i18n::keys::bar_auth_label),
                            gui::FontId{kAuthLabelSize, gui::FontFamily::Proportional, {}}, muted,
                            gui::TextWrap::Elide);
}

}  // namespace ondrel::shell
