#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ondrel/json/error.hpp"
#include "ondrel/json/reader.hpp"
#include "ondrel/json/value.hpp"

namespace ondrel::json {

// A member path from the top-level object down, for example {"manifest", "product"}.
using MemberPath = std::span<const std::string_view>;

// Reads one whole JSON text, checked like parse_value (well-formed, nesting
// limited, nothing after the value), but keeps only the values at `paths`,
// so memory does not grow with the document. Each key along a path counts
// at its last occurrence, as Value::find does; a path through something other
// than an object finds nothing. A scalar or string is kept whole; an array or
// object at a path comes back empty, telling only its type.
[[nodiscard]] Result<std::vector<std::optional<Value>>> pick_members(
    std::string_view text, std::span<const MemberPath> paths, ReadOptions options = {});

}  // namespace ondrel::json
