#pragma once

#include <ondrel/model/session.hpp>
#include <ondrel/pdf/report/builder.hpp>

namespace ondrel::exports {

// The report's blocks before layout; render_pdf_report renders them.
[[nodiscard]] pdf::ReportBuilder build_pdf_report(const model::StreamSession& session,
                                                  const model::StreamSession* baseline);

}  // namespace ondrel::exports
