/*
 * Follows the desktop's dark or light preference over the settings portal. A thread started by
 * start() subscribes to changes, reads the present value and publishes it and each later change
 * into a State shared with the watcher, from which current() decodes one atomic without a lock.
 * start() waits a bounded time for that first read, so that a caller can often draw with the right
 * theme at once. The destructor raises the stop flag and joins the thread.
 */
#include "ondrel/platform/desktop_theme.hpp"

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "dbus/dbus_support.hpp"
#include "ondrel/platform/desktop_bus.hpp"

namespace ondrel::platform {

namespace {

constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* color_scheme_key = "color-scheme";
// Each read waits at most this long before the loop looks at the stop flag again, which keeps the
// destructor's join short.
constexpr int wait_slice_ms = 20;

// 0 while nothing is reported, else the theme plus one.
constexpr std::uint8_t no_report = 0;

// Needs Dark to be 0 and Light to be 1 in the enum, because current() turns the stored 1 and 2
// back by literal. Reordering the enum would swap the themes.
std::uint8_t encode(std::optional<DesktopTheme> theme) {
    return theme ? static_cast<std::uint8_t>(static_cast<std::uint8_t>(*theme) + 1) : no_report;
}

// The portal wraps the value in one variant (SettingChanged) or two (Read).
std::optional<DesktopTheme> read_color_scheme(DBusMessageIter* value) {
    // A copy, so the caller's iterator stays where it is while this one goes down through the
    // variants.
    DBusMessageIter inner = *value;
    while (dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_VARIANT) {
        DBusMessageIter next;
        dbus_message_iter_recurse(&inner, &next);
        inner = next;
    }
    // Any other type counts as no report; reading it as a 32-bit number would misread the message.
    if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_UINT32) return std::nullopt;
    dbus_uint32_t scheme = 0;
    dbus_message_iter_get_basic(&inner, &scheme);
    return theme_from_color_scheme(scheme);
}

// Matches one string argument and steps past it. It is also false when nothing follows the string,
// so after two matches in a row the iterator surely stands on a value.
bool next_string_is(DBusMessageIter* args, std::string_view expected) {
    if (dbus_message_iter_get_arg_type(args) != DBUS_TYPE_STRING) return false;
    const char* text = nullptr;
    dbus_message_iter_get_basic(args, &text);
    return expected == text && dbus_message_iter_next(args);
}

}  // namespace

// These are the portal's numbers: 0 is "no preference", and like any number not listed here it
// gives none.
std::optional<DesktopTheme> theme_from_color_scheme(std::uint32_t value) {
    if (value == 1) return DesktopTheme::Dark;
    if (value == 2) return DesktopTheme::Light;
    return std::nullopt;
}

// Shared by the watcher and its thread, each holding a shared_ptr. The two atomics are read and
// written without the mutex, which guards first_read_done alone; on_change is set before the
// thread starts.
struct DesktopThemeWatcher::State {
    std::function<void()> on_change;
    std::atomic<std::uint8_t> theme{no_report};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable first_read;
    bool first_read_done = false;

    void publish(std::optional<DesktopTheme> value) {
        const std::uint8_t encoded = encode(value);
        // exchange returns the old value, so on_change runs only on a real change: a first Dark
        // goes from 0 to 1 and calls it, a repeated Dark goes from 1 to 1 and does not. It runs on
        // the watcher's thread.
        if (theme.exchange(encoded, std::memory_order_acq_rel) != encoded && on_change) {
            on_change();
        }
    }
    // Called after the first answer and again when the thread ends, so a start() still waiting is
    // released on the early returns of follow_theme too. The second call changes nothing.
    void first_read_ended() {
        {
            const std::lock_guard lock(mutex);
            first_read_done = true;
        }
        first_read.notify_all();
    }
};

namespace {

void follow_theme(DesktopThemeWatcher::State& state, const std::string& address) {
    auto opened = dbus::open_private(address);
    if (!opened) return;
    DBusConnection* connection = opened->get();

    // Listen first, so that a change between the read and the subscription
    // is not lost.
    const std::string rule = fmt::format(
        "type='signal',sender='{}',interface='{}',member='SettingChanged',path='{}',"
        "arg0='{}',arg1='{}'",
        dbus::portal_bus_name, settings_interface, dbus::portal_object_path, appearance_namespace,
        color_scheme_key);
    dbus::ErrorBox match_error;
    // With an error to fill, this call waits for the bus to answer, so the rule is in force before
    // the read is sent.
    dbus_bus_add_match(connection, rule.c_str(), match_error.get());
    if (match_error.is_set()) return;

    dbus::Message read(dbus_message_new_method_call(dbus::portal_bus_name, dbus::portal_object_path,
                                                    settings_interface, "Read"));
    const char* name_space = appearance_namespace;
    const char* key = color_scheme_key;
    dbus_message_append_args(read.get(), DBUS_TYPE_STRING, &name_space, DBUS_TYPE_STRING, &key,
                             DBUS_TYPE_INVALID);
    dbus_uint32_t serial = 0;
    // The serial is what marks the reply to this read among the other messages in the loop.
    if (!dbus_connection_send(connection, read.get(), &serial)) return;

    // Changes count only from the unique name that answered the read.
    std::optional<std::string> portal;
    bool alive = true;
    while (alive && !state.stop.load(std::memory_order_acquire)) {
        const dbus::Message message = dbus::next_message(connection, wait_slice_ms, alive);
        if (!message) continue;
        const int type = dbus_message_get_type(message.get());
        if ((type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
            dbus_message_get_reply_serial(message.get()) == serial) {
            if (type == DBUS_MESSAGE_TYPE_ERROR) return;  // no portal, or no such setting
            // Messages carry the sender's unique name, such as ":1.42", while the rule names the
            // well-known one. The name kept here is what later signals are compared with.
            portal = dbus_message_get_sender(message.get());
            DBusMessageIter args;
            state.publish(dbus_message_iter_init(message.get(), &args) ? read_color_scheme(&args)
                                                                       : std::nullopt);
            state.first_read_ended();
            continue;
        }
        if (!portal ||
            !dbus_message_is_signal(message.get(), settings_interface, "SettingChanged")) {
            continue;
        }
        const char* sender = dbus_message_get_sender(message.get());
        const char* path = dbus_message_get_path(message.get());
        // The match rule does not settle this by itself: the bus also delivers signals addressed
        // straight to this connection, whatever its rules say.
        if (!sender || *portal != sender || !path ||
            std::string_view(path) != dbus::portal_object_path) {
            continue;
        }
        DBusMessageIter args;
        // The order matters: each call moves the iterator on one argument, from the namespace to
        // the key to the value.
        if (dbus_message_iter_init(message.get(), &args) &&
            next_string_is(&args, appearance_namespace) &&
            next_string_is(&args, color_scheme_key)) {
            state.publish(read_color_scheme(&args));
        }
    }
}

}  // namespace

DesktopThemeWatcher::DesktopThemeWatcher(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Returns a watcher in every case. Without a bus or a thread it simply reports no theme.
std::unique_ptr<DesktopThemeWatcher> DesktopThemeWatcher::start(
    std::optional<std::string> bus_address, std::function<void()> on_change,
    std::chrono::milliseconds first_read_wait) {
    auto state = std::make_shared<State>();
    state->on_change = std::move(on_change);
    std::unique_ptr<DesktopThemeWatcher> watcher(new DesktopThemeWatcher(state));
    const std::optional<std::string> address =
        bus_address ? std::move(bus_address) : session_bus_address();
    // No thread will run, so nothing would end the wait below before its time.
    if (!address) return watcher;
    try {
        // The thread holds its own reference to the state and its own copy of the address, so it
        // leans on no local of start().
        watcher->thread_ = std::thread([state, address = *address] {
            follow_theme(*state, address);
            state->first_read_ended();
        });
    } catch (const std::system_error&) {
        return watcher;  // no thread: no report, the dark side
    }
    // Running out of time is no error: the value is published when it comes, and on_change tells
    // of it. The predicate also covers a read that ended before the wait began.
    std::unique_lock lock(state->mutex);
    state->first_read.wait_for(lock, first_read_wait, [&] { return state->first_read_done; });
    return watcher;
}

// The flag must be set before the join, or the loop would go on for as long as the bus lives. Not
// to be run from on_change, which is called on the very thread joined here.
DesktopThemeWatcher::~DesktopThemeWatcher() {
    state_->stop.store(true, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
}

std::optional<DesktopTheme> DesktopThemeWatcher::current() const noexcept {
    switch (state_->theme.load(std::memory_order_acquire)) {
        case 1:
            return DesktopTheme::Dark;
        case 2:
            return DesktopTheme::Light;
        default:
            return std::nullopt;
    }
}

}  // namespace ondrel::platform
