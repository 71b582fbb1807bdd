// Serialising a parsed URL and parsing the text again must give the same text,
// for absolute URLs, for resolved references and after the setters.
// The input is "reference" or "base\nreference".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ondrel/url/url.hpp"

namespace {

void check_stable(const ondrel::url::Url& url) {
    const std::string text = ondrel::url::href(url);
    const auto again = ondrel::url::parse(text);
    if (!again || ondrel::url::href(*again) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace u = ondrel::url;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = u::parse(input)) {
        check_stable(*url);
        u::set_username(*url, "");
        u::set_password(*url, "");
        check_stable(*url);
        u::set_query(*url, input.substr(0, 16));
        check_stable(*url);
    }
    const std::size_t newline = input.find('\n');
    if (newline != std::string_view::npos) {
        if (const auto base = u::parse(input.substr(0, newline))) {
            if (const auto resolved = u::parse(input.substr(newline + 1), *base))
                check_stable(*resolved);
        }
    }
    return 0;
}
