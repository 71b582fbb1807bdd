/*
 * Turns a dialog purpose into the mode, title, filter and suggested name that a chooser is started
 * with. The set-up begins as an open dialog; one visit of the variant then fills in the title and
 * a single filter, and each save purpose replaces the mode. An export settles its extension first,
 * and that one string feeds both the filter and the default name, so the two agree. A filter the
 * request refuses ends the process.
 */
#include "ondrel/dialog/dialog_purpose.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <fmt/format.h>

#include "ondrel/text/ascii.hpp"

namespace ondrel::dialog {

namespace {

// Gathers the call operators of several lambdas into one object, so std::visit picks the branch by
// overload resolution. None of the branches below is generic, so an alternative added to
// DialogPurpose without its own lambda fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// clang 14 (the fuzz build) does not deduce an aggregate's arguments.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The builder cannot refuse these fixed inputs; a refusal is a broken
// invariant.
void add_filter(platform::DialogRequest& request, std::string_view label,
                std::span<const std::string_view> extensions, const char* invariant) {
    // Checked in release builds as well, which an assert would not be.
    if (!request.with_filter(label, extensions)) {
        std::fprintf(stderr, "%s\n", invariant);
        std::abort();
    }
}

// The text after the suggested name's last full stop, when it is a valid
// extension; else the kind's own.
std::string export_name_extension(exports::ExportKind kind,
                                  std::optional<std::string_view> suggested_name) {
    if (suggested_name) {
        // Only the last stop counts: "a.b.h265" gives "h265", while "report" has none and falls
        // through to the kind's extension.
        const std::size_t dot = suggested_name->rfind('.');
        if (dot != std::string_view::npos) {
            const std::string_view extension = suggested_name->substr(dot + 1);
            // The check serves as a yes or no; the extension is returned as it was typed, not in a
            // normalized form.
            if (platform::normalize_filter_extension(extension)) return std::string(extension);
        }
    }
    // No codec family is known here, so an Annex B export gets "h264" unless the suggested name
    // carries "h265".
    return std::string(export_extension(kind));
}

}  // namespace

std::string_view export_extension(exports::ExportKind kind, std::string_view codec_family) {
    switch (kind) {
        case exports::ExportKind::Json:
            return "json";
        case exports::ExportKind::Markdown:
            return "md";
        case exports::ExportKind::Html:
            return "html";
        case exports::ExportKind::Pdf:
            return "pdf";
        case exports::ExportKind::Session:
            return "odsession";
        case exports::ExportKind::AnnexB:
            // An exact comparison: "H265" or an empty family yields "h264".
            return codec_family == "h265" ? "h265" : "h264";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new kind is not handled.
    return "json";
}

std::string default_export_name(exports::ExportKind kind, std::string_view codec_family) {
    return fmt::format("rtsp-diagnosis.{}", export_extension(kind, codec_family));
}

DialogSetup dialog_setup(const DialogPurpose& purpose,
                         std::optional<std::string_view> suggested_name) {
    // The fallback applies only when no name was given; a name that is present but empty is passed
    // on as it is.
    const auto save_as = [&](std::string_view fallback) -> platform::DialogMode {
        return platform::SaveFile{std::string(suggested_name.value_or(fallback))};
    };
    DialogSetup setup{platform::OpenFile{}, {}};
    std::visit(Overloaded{
                   [&](const OpenCapture&) {
                       static constexpr std::array<std::string_view, 4> extensions = {
                           "pcap", "pcapng", "cap", "odsession"};
                       setup.request.with_title("Open Capture or RTSP Session");
                       add_filter(setup.request, "RTSP Captures & Sessions", extensions,
                                  "valid capture extensions");
                   },
                   [&](const Export& e) {
                       const std::string extension = export_name_extension(e.kind, suggested_name);
                       const std::array<std::string_view, 1> extensions = {extension};
                       setup.request.with_title("Export Ondrel Artifact");
                       add_filter(setup.request, text::to_ascii_upper(extension), extensions,
                                  "valid export extension");
                       // A suggested name is kept whole, with nothing appended: Pdf with "report"
                       // saves as "report" under a pdf filter, and Pdf without a name as
                       // "rtsp-diagnosis.pdf".
                       setup.mode = platform::SaveFile{
                           suggested_name ? std::string(*suggested_name)
                                          : fmt::format("rtsp-diagnosis.{}", extension)};
                   },
                   [&](const Snapshot&) {
                       static constexpr std::array<std::string_view, 1> extensions = {"png"};
                       setup.request.with_title("Save Camera Snapshot (PNG)");
                       add_filter(setup.request, "PNG Image", extensions, "valid png extension");
                       setup.mode = save_as("camera-snapshot.png");
                   },
                   [&](const Recording&) {
                       static constexpr std::array<std::string_view, 1> extensions = {"mp4"};
                       setup.request.with_title("Record Live Camera Stream (MP4)");
                       add_filter(setup.request, "MP4 Video", extensions, "valid mp4 extension");
                       setup.mode = save_as("camera-recording.mp4");
                   },
               },
               purpose);
    return setup;
}

}  // namespace ondrel::dialog
