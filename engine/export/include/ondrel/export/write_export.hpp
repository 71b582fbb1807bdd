#pragma once

#include <filesystem>
#include <string>

#include <tl/expected.hpp>

#include <ondrel/export/export_kind.hpp>
#include <ondrel/model/session.hpp>

namespace ondrel::exports {

// Renders the session as `kind` and writes it crash-safely to `path`.
// `baseline` (may be null) feeds the A/B sections of the reports. The error
// is one line for the user; a rendering error leaves every file untouched.
// Blocks until the file is complete: never call it on the UI thread.
[[nodiscard]] tl::expected<ExportedFile, std::string> write_export(
    ExportKind kind, const std::filesystem::path& path, const model::StreamSession& session,
    const model::StreamSession* baseline);

}  // namespace ondrel::exports
