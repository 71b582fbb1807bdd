/*
 * Renders an error as its message followed by its position.
 */
#include "ondrel/json/error.hpp"

#include <fmt/format.h>

namespace ondrel::json {

std::string Error::text() const {
    return fmt::format("{} at line {} column {}", message, line, column);
}

}  // namespace ondrel::json
