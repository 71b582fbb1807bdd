#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ondrel::exports {

// The files the acceptance run writes, in order, before its manifest
// "report.json".
inline constexpr std::array<std::string_view, 5> kAcceptanceArtifacts = {
    "diagnosis.json", "diagnosis.md", "diagnosis.html", "diagnosis.pdf", "sample.odsession",
};

// Exports the built-in example session (against its sample baseline) as every
// report kind and a session file into an existing directory, then writes the
// manifest to "report.json" there and returns its text. Needs no window,
// camera or network; proves a build works end to end. On failure the files
// written before the failing one stay in place.
[[nodiscard]] tl::expected<std::string, std::string> run_acceptance_smoke(
    const std::filesystem::path& output_dir);

}  // namespace ondrel::exports
