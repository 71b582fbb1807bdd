/*
 * Checks and builds the parts of a dialog request before a chooser sees them. Extensions are
 * normalized one by one and gathered under their label into a filter that is sorted, free of
 * duplicates and not empty; the first bad part ends the work with a FilterError. with_filter takes
 * raw text along that path, while push_filter appends a finished filter as it is.
 */
#include "ondrel/platform/dialog_request.hpp"

#include <algorithm>

#include "ondrel/text/white_space.hpp"

namespace ondrel::platform {

namespace {

bool is_extension_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

tl::expected<std::string, FilterError> normalize_filter_extension(std::string_view extension) {
    const auto invalid = [&] {
        // The error carries the extension as the caller wrote it, not the trimmed form.
        return tl::unexpected(
            FilterError{FilterErrorKind::InvalidExtension, std::string(extension)});
    };
    // Leading dots go and capitals are lowered, so "..PNG" becomes "png". A dot further in is
    // refused, as in "tar.gz", and so is any byte outside ASCII.
    std::string_view rest = text::trim(extension);
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    if (rest.empty()) return invalid();
    std::string normalized(rest);
    for (char& c : normalized) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!is_extension_char(c)) return invalid();
    }
    return normalized;
}

tl::expected<FileFilter, FilterError> make_file_filter(
    std::string_view label, std::span<const std::string_view> extensions) {
    const std::string_view trimmed = text::trim(label);
    if (trimmed.empty()) return tl::unexpected(FilterError{FilterErrorKind::EmptyLabel, {}});
    FileFilter filter{std::string(trimmed), {}};
    filter.extensions.reserve(extensions.size());
    for (const std::string_view extension : extensions) {
        auto normalized = normalize_filter_extension(extension);
        if (!normalized) return tl::unexpected(std::move(normalized.error()));
        filter.extensions.push_back(std::move(*normalized));
    }
    // Iterator forms: the fuzz build's clang 14 cannot use libstdc++ 12's ranges.
    std::sort(filter.extensions.begin(), filter.extensions.end());
    // unique drops only equal neighbours, hence the sort before it: "png", ".JPG", "jpg" ends as
    // "jpg", "png".
    filter.extensions.erase(std::unique(filter.extensions.begin(), filter.extensions.end()),
                            filter.extensions.end());
    // Reached only when no extensions were passed, since each one given is either kept or ends the
    // call above.
    if (filter.extensions.empty()) {
        return tl::unexpected(FilterError{FilterErrorKind::EmptyExtensions, {}});
    }
    return filter;
}

DialogRequest& DialogRequest::with_title(std::string_view text) {
    // Trimmed for the test only: a blank title clears an earlier one, any other is stored with its
    // outer white space.
    if (text::trim(text).empty()) {
        title.reset();
    } else {
        title = std::string(text);
    }
    return *this;
}

tl::expected<void, FilterError> DialogRequest::with_filter(
    std::string_view label, std::span<const std::string_view> extensions) {
    auto filter = make_file_filter(label, extensions);
    // A refused filter leaves the request as it was.
    if (!filter) return tl::unexpected(std::move(filter.error()));
    filters.push_back(std::move(*filter));
    return {};
}

DialogRequest& DialogRequest::push_filter(FileFilter filter) {
    filters.push_back(std::move(filter));
    return *this;
}

}  // namespace ondrel::platform
