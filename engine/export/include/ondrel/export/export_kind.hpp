#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ondrel::exports {

// What an export writes; travels as one byte on the worker's request.
enum class ExportKind : std::uint8_t {
    Json = 0,
    Markdown = 1,
    Html = 2,
    Pdf = 3,
    Session = 4,
    AnnexB = 5,
};

[[nodiscard]] constexpr std::uint8_t to_byte(ExportKind kind) {
    return static_cast<std::uint8_t>(kind);
}

[[nodiscard]] constexpr std::optional<ExportKind> export_kind_from_byte(std::uint8_t value) {
    if (value > to_byte(ExportKind::AnnexB)) return std::nullopt;
    return static_cast<ExportKind>(value);
}

// A written export: the target exactly as the caller gave it.
struct ExportedFile {
    std::filesystem::path path;
    std::uint64_t size = 0;
    ExportKind kind = ExportKind::Json;

    friend bool operator==(const ExportedFile&, const ExportedFile&) = default;
};

}  // namespace ondrel::exports
