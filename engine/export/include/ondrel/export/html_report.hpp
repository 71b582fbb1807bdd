#pragma once

#include <string>
#include <string_view>

#include <ondrel/model/session.hpp>

namespace ondrel::exports {

// Replaces & first, then <, >, " and ', so no entity is escaped twice.
[[nodiscard]] std::string escape_html(std::string_view text);

// The single-file HTML report: inline style sheet and SVG charts, one inline
// click handler for the light/dark toggle, nothing loaded from outside. An A/B
// section is added when `baseline` (may be null) is given. Valid UTF-8; no
// newline after the closing tag.
[[nodiscard]] std::string render_html_report(const model::StreamSession& session,
                                             const model::StreamSession* baseline);

}  // namespace ondrel::exports
