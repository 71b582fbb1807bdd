#pragma once

// What a file dialog asks the desktop's chooser for: title, file-type filters
// and the two modes. Texts and paths are bytes; nothing here assumes UTF-8
// beyond trimming well-formed white space.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::platform {

// One file-type choice. Built through make_file_filter (or with_filter), the
// label is trimmed and not empty, and the extensions are normalised, sorted in
// byte order, without duplicates and not empty.
struct FileFilter {
    std::string label;
    std::vector<std::string> extensions;

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

enum class FilterErrorKind { EmptyLabel, EmptyExtensions, InvalidExtension };

// Why a filter was refused; InvalidExtension carries the extension exactly as
// it was given.
struct FilterError {
    FilterErrorKind kind{};
    std::string extension;

    friend bool operator==(const FilterError&, const FilterError&) = default;
};

// " .PNG " -> "png": trims white space and every leading full stop, lowers
// ASCII capitals, then allows only ASCII letters, digits, '_' and '-'.
[[nodiscard]] tl::expected<std::string, FilterError> normalize_filter_extension(
    std::string_view extension);

[[nodiscard]] tl::expected<FileFilter, FilterError> make_file_filter(
    std::string_view label, std::span<const std::string_view> extensions);

struct DialogRequest {
    std::vector<FileFilter> filters;  // in the order added
    std::optional<std::string> title;
    std::optional<std::string> starting_directory;
    // When set, one more filter with this label and the pattern "*".
    std::optional<std::string> all_files_label;

    // The text unaltered; an empty or blank text leaves the title unset.
    DialogRequest& with_title(std::string_view text);
    // Validates and appends one filter; the request is unchanged on failure.
    [[nodiscard]] tl::expected<void, FilterError> with_filter(
        std::string_view label, std::span<const std::string_view> extensions);
    DialogRequest& push_filter(FileFilter filter);

    friend bool operator==(const DialogRequest&, const DialogRequest&) = default;
};

// Choose one existing file.
struct OpenFile {
    friend bool operator==(const OpenFile&, const OpenFile&) = default;
};
// Choose one file to write, starting from a suggested name.
struct SaveFile {
    std::string suggested_name;
    friend bool operator==(const SaveFile&, const SaveFile&) = default;
};
using DialogMode = std::variant<OpenFile, SaveFile>;

}  // namespace ondrel::platform
