#include "url_credentials.hpp"

namespace ondrel::rtsp::detail {

std::optional<UrlCredentials> extract_with_url_parser(std::string_view, std::span<const std::string_view>) {
    return std::nullopt;
}

}  // namespace ondrel::rtsp::detail
