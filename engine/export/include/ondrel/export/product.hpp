#pragma once

#include <string_view>

#include <ondrel/model/session_file.hpp>

namespace ondrel::exports {

// The names the command line, the reports and the manifests carry; the
// session file's envelope names the same product.
inline constexpr std::string_view kProductId = model::kSessionFileProduct;
inline constexpr std::string_view kProductName = "Ondrel";
inline constexpr std::string_view kProductVersion = model::kSessionFileProductVersion;

}  // namespace ondrel::exports
