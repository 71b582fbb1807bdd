#pragma once

namespace ondrel::pdf {

// A byte that may stand in a bare token (operator or name) without escaping:
// printable ASCII other than the PDF delimiters.
constexpr bool is_regular_char(unsigned char b) {
    if (b < 0x21 || b > 0x7E) return false;
    switch (b) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
        case '%':
            return false;
        default:
            return true;
    }
}

}  // namespace ondrel::pdf
