#pragma once

#include <string>

#include <ondrel/text/utf8.hpp>

namespace ondrel::exports {

// Texts from the network and from files can hold ill-formed UTF-8; exports
// must not. Replaces each ill-formed sequence with U+FFFD, in place. Every
// byte of the JSON syntax is ASCII and never part of an ill-formed sequence,
// so this keeps a JSON text well-formed.
inline void make_valid_utf8(std::string& text) {
    if (!text::is_valid_utf8(text)) text = text::decode_utf8_lossy(text);
}

}  // namespace ondrel::exports
