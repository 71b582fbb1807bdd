#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "ondrel/ecomp/data_table.hpp"

namespace ondrel::ecomp {

// Gives `delta` to the last flex column other than `skip`, not below
// max(min, 44). False when there is no such column.
bool absorb_in_last_flex(std::span<const ColumnSpec> columns, std::span<float> widths,
                         std::optional<std::size_t> skip, float delta);

}  // namespace ondrel::ecomp
