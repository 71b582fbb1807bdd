#pragma once

#include <optional>
#include <string>

namespace ondrel::platform {

// The session bus of this login: DBUS_SESSION_BUS_ADDRESS, else the
// per-user socket $XDG_RUNTIME_DIR/bus when it exists. Never starts a bus.
[[nodiscard]] std::optional<std::string> session_bus_address();

}  // namespace ondrel::platform
