/*
 * Checks a message id position by position, giving the scan test and the message test one shared
 * rule.
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace ondrel::discovery::testing {

// "uuid:" and a version 4 UUID in lower-case 8-4-4-4-12 form.
inline bool is_probe_message_id(std::string_view text) {
    constexpr std::string_view kPrefix = "uuid:";
    // Fixing the length at 5 + 36 = 41 first keeps the indexes used below in range.
    if (text.size() != kPrefix.size() + 36 || !text.starts_with(kPrefix)) return false;
    const std::string_view uuid = text.substr(kPrefix.size());
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const char c = uuid[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // Index 19 opens the fourth group; variant bits 10 leave only 8, 9, a or b.
    const char variant = uuid[19];
    return uuid[14] == '4' &&
           (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

}  // namespace ondrel::discovery::testing
