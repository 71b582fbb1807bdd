#pragma once

// Turning a camera typed into a form into what is saved, what is kept only in
// memory, and the URL ffmpeg is given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/settings/settings.hpp"

namespace ondrel::cameras {

struct CameraCredentials {
    std::string sanitized_url;  // what the settings file keeps
    std::string username;
    std::string password;  // memory only
    // The query as typed when hiding its secrets changed it; memory only,
    // so a camera that authenticates with a token can still be watched.
    std::optional<std::string> secret_query;

    friend bool operator==(const CameraCredentials&, const CameraCredentials&) = default;
};

// A blank form user falls back to the URL's; a non-empty form password wins
// over the URL's and is kept exactly as typed.
[[nodiscard]] CameraCredentials split_camera_credentials(std::string_view url,
                                                         std::string_view username,
                                                         std::string_view password);

// Letters, digits and "-._~" stay; every other byte becomes "%XX" (upper-case).
[[nodiscard]] std::string percent_encode_userinfo(std::string_view text);

// Puts the user information into url. Without a user name or without "://"
// the URL comes back unchanged. A user part already in the authority is
// replaced; an "@" in the path or query is left alone.
[[nodiscard]] std::string build_camera_url(std::string_view url, std::string_view username,
                                           std::string_view password);

// Swaps the query of url for query (given without "?"), keeping any fragment.
[[nodiscard]] std::string with_query(std::string_view url, std::string_view query);

// "Camera {host}", or "{vendor} ({host})" for a vendor that is not blank.
[[nodiscard]] std::string default_camera_name(std::string_view url,
                                              const std::optional<std::string>& vendor);

}  // namespace ondrel::cameras
