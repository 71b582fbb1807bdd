#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ondrel::application {

// "{path} ({size:.1} KB)": the path as text, the size in kibibytes.
[[nodiscard]] std::string path_and_size_text(std::string_view path, std::uint64_t bytes);

}  // namespace ondrel::application
