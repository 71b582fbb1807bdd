/*
 * Finds the session bus and wraps the libdbus calls that the theme watcher and the file chooser
 * share. Both take an address, open a connection of their own with open_private and then call
 * next_message in a loop, looking at a stop flag between calls. Errors leave as plain text, either
 * from a local ErrorBox or from an error reply copied into one.
 */
#include "dbus/dbus_support.hpp"

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "ondrel/platform/desktop_bus.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::platform {

namespace {

// A value in a D-Bus address: bytes outside [-0-9A-Za-z_/.\\*] are escaped.
std::string address_value(std::string_view bytes) {
    std::string escaped;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
            c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*') {
            escaped.push_back(c);
        } else {
            // Formatted from the unsigned value, so byte 0xC3 gives "%c3" and not a negative
            // number; a space gives "%20".
            escaped += fmt::format("%{:02x}", u);
        }
    }
    return escaped;
}

}  // namespace

std::optional<std::string> session_bus_address() {
    // An empty variable counts as unset. Its text is already a full address, so it is not escaped;
    // only the path below is.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return std::string(address);
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        std::error_code error;
        const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
        if (std::filesystem::is_socket(socket, error))
            return "unix:path=" + address_value(socket.string());
    }
    return std::nullopt;
}

}  // namespace ondrel::platform

namespace ondrel::platform::dbus {

void ConnectionCloser::operator()(DBusConnection* connection) const {
    // libdbus wants a private connection closed before its last reference is dropped; unref alone
    // does not close it.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

std::string ErrorBox::text() const {
    if (!is_set()) return {};
    std::string text = error_.name ? error_.name : "org.freedesktop.DBus.Error.Failed";
    if (error_.message && *error_.message) {
        text += ": ";
        text += error_.message;
    }
    return text;
}

tl::expected<Connection, std::string> open_private(const std::string& address) {
    // Each connection is private to one thread, but libdbus keeps some shared
    // state; this makes that safe and may be called any number of times.
    dbus_threads_init_default();
    ErrorBox error;
    DBusConnection* raw = dbus_connection_open_private(address.c_str(), error.get());
    if (!raw) return tl::unexpected(error.text());
    // Owned from here on, so a failed registration also closes the connection.
    Connection connection(raw);
    dbus_connection_set_exit_on_disconnect(raw, FALSE);
    if (!dbus_bus_register(raw, error.get())) return tl::unexpected(error.text());
    return connection;
}

Message next_message(DBusConnection* connection, int slice_ms, bool& alive) {
    // What an earlier read brought in is handed out first, without waiting and without touching
    // `alive`. A call that does read can return a message and clear `alive` at once, so callers
    // handle the message before they give up.
    if (DBusMessage* queued = dbus_connection_pop_message(connection)) return Message(queued);
    alive = dbus_connection_read_write(connection, slice_ms) != 0 &&
            dbus_connection_get_is_connected(connection) != 0;
    return Message(dbus_connection_pop_message(connection));
}

std::string error_reply_text(DBusMessage* reply) {
    ErrorBox error;
    dbus_set_error_from_message(error.get(), reply);
    return error.text();
}

std::string bus_string(std::string_view bytes) {
    if (text::is_valid_utf8(bytes)) return std::string(bytes);
    return text::decode_utf8_lossy(bytes);
}

}  // namespace ondrel::platform::dbus
