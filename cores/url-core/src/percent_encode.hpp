#pragma once

#include <string>
#include <string_view>

namespace ondrel::url {

// The standard's percent-encode sets, each a superset of the one before except
// where noted. Bytes of non-ASCII characters are in every set.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends the UTF-8 bytes of text, percent-encoding the bytes in the set.
void percent_encode_append(std::string& out, std::string_view text, EncodeSet set);
std::string percent_encode(std::string_view text, EncodeSet set);

}  // namespace ondrel::url
