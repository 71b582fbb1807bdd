#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ondrel::exports {

// The format of an export; one byte on the worker's request.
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

// Absent for a byte that names no kind.
[[nodiscard]] constexpr std::optional<ExportKind> export_kind_from_byte(std::uint8_t value) {
    if (value > static_cast<std::uint8_t>(ExportKind::AnnexB)) return std::nullopt;
    return static_cast<ExportKind>(value);
}

// What a successful export wrote.
struct ExportedFile {
    std::filesystem::path path;  // exactly as the caller passed it
    std::uint64_t size = 0;      // bytes written
    ExportKind kind = ExportKind::Json;

    friend bool operator==(const ExportedFile&, const ExportedFile&) = default;
};

}  // namespace ondrel::exports
