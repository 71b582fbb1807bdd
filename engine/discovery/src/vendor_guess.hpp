#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ondrel::discovery {

struct VendorGuess {
    std::string vendor;
    std::string_view stream_path;
};

// The vendor label and RTSP stream path that the decoded mfr, name and
// hardware scope values suggest.
[[nodiscard]] VendorGuess guess_vendor(const std::optional<std::string>& manufacturer,
                                       const std::optional<std::string>& name,
                                       const std::optional<std::string>& hardware);

}  // namespace ondrel::discovery
