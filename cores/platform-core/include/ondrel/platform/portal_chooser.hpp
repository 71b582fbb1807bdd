#pragma once

// The file chooser of the desktop portal (org.freedesktop.portal.FileChooser)
// over libdbus: each dialog runs on a short-lived thread of its own with a
// private connection to the session bus.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ondrel/platform/file_chooser.hpp"

namespace ondrel::platform {

// A local path from a file:// URI, as bytes: the host must be empty or
// "localhost"; percent escapes are decoded to bytes (not necessarily UTF-8).
// None for any other scheme, a host, a bad escape, a query or fragment, or a
// NUL byte after decoding.
[[nodiscard]] std::optional<std::string> file_uri_to_path(std::string_view uri);

class PortalFileChooser final : public FileChooser {
  public:
    // Talks to the bus at `bus_address`, or to the session bus when absent.
    explicit PortalFileChooser(std::optional<std::string> bus_address = std::nullopt);

    // OpenFile in open mode, SaveFile in save mode. Without a portal (or a
    // bus) the task answers that no chooser is available, with the D-Bus
    // error, and the first such failure of this chooser prints one line on
    // standard error naming it.
    [[nodiscard]] DialogTask show(const ChooserConfig& config, const DialogMode& mode,
                                  DialogWake wake) override;

  private:
    std::optional<std::string> bus_address_;
    std::shared_ptr<std::atomic<bool>> failure_reported_;
    std::atomic<unsigned> next_token_{0};
};

}  // namespace ondrel::platform
