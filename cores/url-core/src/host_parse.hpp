#pragma once

#include <string_view>

#include <tl/expected.hpp>

#include "ondrel/url/url.hpp"

namespace ondrel::url {

// The host parser: bracketed IPv6, opaque hosts of non-special schemes,
// domains and IPv4 addresses (decimal, octal and hex forms) of special ones.
[[nodiscard]] tl::expected<Host, ParseError> parse_host(std::string_view input, bool is_opaque);

}  // namespace ondrel::url
