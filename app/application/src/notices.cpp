#include "ondrel/application/notices.hpp"

#include <string_view>

#include <fmt/format.h>

#include "ondrel/embed/app_notices.hpp"
#include "ondrel/text/lines.hpp"

namespace ondrel::application {

std::string notices_text() {
    const auto bytes = embed::open_source_notices();
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string text =
        "Ondrel uses the following open-source libraries and fonts under permissive licences. "
        "The full licence texts are placed next to this notice.\n\n";
    for (const std::string_view line : text::split_lines(data)) {
        if (line.empty() || line.front() == '#') continue;
        const auto first = line.find('\t');
        const auto second = line.find('\t', first == std::string_view::npos ? first : first + 1);
        if (second == std::string_view::npos) continue;
        fmt::format_to(std::back_inserter(text), "{} {} \u2014 {}\n", line.substr(0, first),
                       line.substr(first + 1, second - first - 1), line.substr(second + 1));
    }
    return text;
}

}  // namespace ondrel::application
