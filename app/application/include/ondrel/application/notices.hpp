#pragma once

#include <string>

namespace ondrel::application {

// The About dialog's open-source notices: the libraries and fonts the program
// links, with their versions and licences.
[[nodiscard]] std::string notices_text();

}  // namespace ondrel::application
