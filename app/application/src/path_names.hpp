#pragma once

#include <string_view>

namespace ondrel::application {

// The last component of a path, trailing slashes ignored; empty for "/" and "".
[[nodiscard]] std::string_view last_path_component(std::string_view path);

}  // namespace ondrel::application
