#pragma once

// What a file dialog is for, and the chooser set-up each purpose gets: mode,
// title, filter and suggested file name.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ondrel/export/export_kind.hpp"
#include "ondrel/platform/dialog_request.hpp"

namespace ondrel::dialog {

struct OpenCapture {
    friend bool operator==(const OpenCapture&, const OpenCapture&) = default;
};
struct Export {
    exports::ExportKind kind = exports::ExportKind::Json;
    friend bool operator==(const Export&, const Export&) = default;
};
struct Snapshot {
    std::string camera_id;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
struct Recording {
    std::string camera_id;
    friend bool operator==(const Recording&, const Recording&) = default;
};
using DialogPurpose = std::variant<OpenCapture, Export, Snapshot, Recording>;

// The file extension of an export: "json", "md", "html", "pdf", "odsession",
// and for the Annex B stream the session's codec family ("h264" unless it is
// "h265").
[[nodiscard]] std::string_view export_extension(exports::ExportKind kind,
                                                std::string_view codec_family = "h264");
// "rtsp-diagnosis.{extension}".
[[nodiscard]] std::string default_export_name(exports::ExportKind kind,
                                              std::string_view codec_family = "h264");

struct DialogSetup {
    platform::DialogMode mode;
    platform::DialogRequest request;
};

// The set-up of a purpose. OpenCapture ignores a suggested name; the save
// purposes use it, else their own default.
[[nodiscard]] DialogSetup dialog_setup(const DialogPurpose& purpose,
                                       std::optional<std::string_view> suggested_name);

}  // namespace ondrel::dialog
