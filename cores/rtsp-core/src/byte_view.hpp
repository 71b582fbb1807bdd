/*
 * Views raw bytes as characters without copying; the bytes must outlive the view.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ondrel::rtsp::detail {

inline std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace ondrel::rtsp::detail
