/*
 * Fills the view's forms from stored data: both the probe form and the preferences form from the
 * settings at the start, and the probe form again when a saved camera is picked.
 */
#include "ondrel/application/view_state.hpp"

#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::application {

ViewState initial_view_state(const settings::Settings& settings, bool has_startup_source) {
    ViewState view;
    view.probe_timeout_ms = settings.connect_timeout_ms;
    view.probe_duration_secs = settings.probe_duration_secs;
    view.probe_transport = settings.default_transport;
    view.probe_user_agent = settings.default_user_agent;
    view.pref_timeout_ms = settings.connect_timeout_ms;
    view.pref_duration_secs = settings.probe_duration_secs;
    view.pref_transport = settings.default_transport;
    view.pref_user_agent = settings.default_user_agent;
    // A source given at launch skips the startup view.
    view.show_startup = !has_startup_source;
    return view;
}

// Passes on the sanitized URL, user name and transport, but no password.
void load_saved_camera_into_form(ViewState& form, const settings::SavedCamera& camera) {
    form.selected_camera = camera.id;
    transaction::load_camera_into_probe_form(form, camera.sanitized_url, camera.username,
                                             camera.transport);
}

}  // namespace ondrel::application
