#pragma once

// Small owners over libdbus for the portal clients: one private connection per
// user, messages read in short slices so a stop flag is seen promptly.

#include <dbus/dbus.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ondrel::platform::dbus {

inline constexpr const char* portal_bus_name = "org.freedesktop.portal.Desktop";
inline constexpr const char* portal_object_path = "/org/freedesktop/portal/desktop";

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const;
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// A D-Bus error as one text: "name: message".
class ErrorBox {
  public:
    ErrorBox() { dbus_error_init(&error_); }
    ~ErrorBox() { dbus_error_free(&error_); }
    ErrorBox(const ErrorBox&) = delete;
    ErrorBox& operator=(const ErrorBox&) = delete;

    DBusError* get() { return &error_; }
    [[nodiscard]] bool is_set() const { return dbus_error_is_set(&error_) != 0; }
    [[nodiscard]] std::string text() const;

  private:
    DBusError error_;
};

// A private connection to the bus at `address`, registered (it has a unique
// name), that does not end the process when the bus goes away.
[[nodiscard]] tl::expected<Connection, std::string> open_private(const std::string& address);

// Reads what arrived within `slice_ms` and returns the next whole message, if
// any. False in `alive` once the connection is gone.
[[nodiscard]] Message next_message(DBusConnection* connection, int slice_ms, bool& alive);

// The text of a reply that is an error: "name: message".
[[nodiscard]] std::string error_reply_text(DBusMessage* reply);

// Strings on the bus must be UTF-8; anything else is made so, losing only the
// broken bytes.
[[nodiscard]] std::string bus_string(std::string_view bytes);

}  // namespace ondrel::platform::dbus
