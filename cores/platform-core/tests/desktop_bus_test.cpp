/*
 * Checks where session_bus_address finds the bus: the address variable is taken as it stands,
 * otherwise a socket called "bus" in the runtime directory is used, and without either there is no
 * address. ScopedEnv sets and restores the variables, so the session the test runs in has no
 * influence. The environment is shared by the whole process, so no other thread may use it
 * meanwhile.
 */
#include "ondrel/platform/desktop_bus.hpp"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace ondrel::platform {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied before the change, because the pointer from getenv may not outlive
    // it. A null value removes the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SessionBusAddress, TakesTheVariableElseTheLoginSocketAndNeverInventsOne) {
    // The comma and the space are there to be escaped: they must come back as %2c and %20.
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("ondrel-run,time " + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    {
        const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1/bus");
        EXPECT_EQ(session_bus_address(), "unix:path=/run/user/1/bus");
    }
    const ScopedEnv no_address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
    EXPECT_FALSE(session_bus_address());  // no socket there

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::string socket = (runtime / "bus").string();
    // The structure was zeroed, so copying at most one byte less than its size leaves the path
    // terminated.
    std::strncpy(where.sun_path, socket.c_str(), sizeof(where.sun_path) - 1);
    // Binding alone creates the socket file. Nothing listens on it, and the address is expected
    // all the same.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof(where)), 0);
    EXPECT_EQ(session_bus_address(),
              "unix:path=" + std::filesystem::temp_directory_path().string() +
                  "/ondrel-run%2ctime%20" + std::to_string(::getpid()) + "/bus");
    ::close(fd);
    std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace ondrel::platform
