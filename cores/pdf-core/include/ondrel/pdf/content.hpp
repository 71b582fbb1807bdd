#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/pdf/object.hpp"

namespace ondrel::pdf {

// One content operator with its operands, as it is drawn.
struct Operation {
    std::string op;
    std::vector<Object> operands;
    friend bool operator==(const Operation&, const Operation&) = default;
};

// Operands, then the operator, one operation per line. Fails for an operator
// that is not a bare token and for operands a content stream cannot hold
// (streams, references).
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, WriterError> encode_content(
    std::span<const Operation> operations);

}  // namespace ondrel::pdf
