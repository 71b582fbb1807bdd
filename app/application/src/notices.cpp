/*
 * Turns the embedded list of libraries into the text of the notices, between a fixed heading and a
 * closing line. Each line of the list is cut into tab-separated fields from the front.
 */
#include "ondrel/application/notices.hpp"

#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "ondrel/embed/app_notices.hpp"
#include "ondrel/text/lines.hpp"

namespace ondrel::application {

namespace {

// The next tab-separated field of `line`, taken off its front.
std::string_view take_field(std::string_view& line) {
    // Without a tab, npos makes substr take the whole line and the rest becomes empty, so further
    // calls return empty fields.
    const auto tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    return field;
}

}  // namespace

std::string notices_text() {
    const auto bytes = embed::open_source_notices();
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string text =
        "Ondrel \u2014 Open-source software notices\n\n"
        "Ondrel uses the following open-source libraries and fonts under permissive licences "
        "(MIT / Apache-2.0 / BSD / Zlib / SIL OFL-1.1 and the like):\n\n";
    for (std::string_view line : text::split_lines(data)) {
        if (line.empty() || line.front() == '#') continue;
        const std::string_view name = take_field(line);
        const std::string_view version = take_field(line);
        const std::string_view licence = take_field(line);
        // A missing version is tolerated, a missing name or licence drops the line. Fields after
        // the third are ignored.
        if (name.empty() || licence.empty()) continue;
        fmt::format_to(std::back_inserter(text), "{} {} \u2014 {}\n", name, version, licence);
    }
    text += "\nThe full licence texts ship next to the program, in the folder \"licences\".\n";
    return text;
}

}  // namespace ondrel::application
