/*
 * Exports a session to a file in one of several formats. write_export has render produce the
 * content, views it as plain bytes whatever its form, and passes these to the platform's file
 * writer. Errors from either step come back as text, and a failed render returns before the writer
 * is called, so the target path isn't touched.
 */
#include "ondrel/export/write_export.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <ondrel/export/html_report.hpp>
#include <ondrel/export/json_report.hpp>
#include <ondrel/export/markdown_report.hpp>
#include <ondrel/export/pdf_report.hpp>
#include <ondrel/model/session_file.hpp>
#include <ondrel/platform/file_output.hpp>
#include <ondrel/text/utf8.hpp>

namespace ondrel::exports {
namespace {

constexpr std::string_view kNoVideoCaptured =
    "No H.264/H.265 video bitstream payloads were captured in this session.";

// A text document, a binary one, or the raw stream, which is borrowed from
// the session rather than copied.
struct Rendered {
    // Tells bytes() which one of the three content members is in use; the other two stay empty.
    enum class Form { text, binary, borrowed };
    std::string text;
    std::vector<std::uint8_t> binary;
    // Points into the session's own buffer, so the session must outlive this object.
    std::span<const std::uint8_t> raw;
    Form form = Form::text;

    // The braces fill the members in declaration order, so reordering the fields means changing
    // each such initializer.
    static Rendered of_text(std::string text) { return {std::move(text), {}, {}, Form::text}; }

    // Gives one byte view for all three forms. For text and binary it points into this object and
    // becomes invalid when the object is moved or destroyed.
    std::span<const std::uint8_t> bytes() const {
        switch (form) {
            case Form::binary:
                return binary;
            case Form::borrowed:
                return raw;
            case Form::text:
                break;
        }
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
};

// Only the four report kinds receive the baseline; the session file and the raw stream don't
// depend on it.
tl::expected<Rendered, std::string> render(ExportKind kind, const model::StreamSession& session,
                                           const model::StreamSession* baseline) {
    switch (kind) {
        case ExportKind::Json: {
            auto text = render_json_report(session, baseline);
            if (!text) return tl::unexpected(std::move(text.error()));
            return Rendered::of_text(std::move(*text));
        }
        case ExportKind::Markdown:
            return Rendered::of_text(render_markdown_report(session, baseline));
        case ExportKind::Html:
            return Rendered::of_text(render_html_report(session, baseline));
        case ExportKind::Pdf: {
            auto bytes = render_pdf_report(session, baseline);
            if (!bytes) return tl::unexpected(std::move(bytes.error()));
            return Rendered{{}, std::move(*bytes), {}, Rendered::Form::binary};
        }
        case ExportKind::Session: {
            auto text = model::encode_session_file(session);
            // The JSON writer only writes well-formed UTF-8, so the file reads back.
            if (!text) return tl::unexpected(std::move(text.error()));
            return Rendered::of_text(std::move(*text));
        }
        case ExportKind::AnnexB:
            // A session without video is reported as an error, so no empty file is written.
            if (session.annex_b.empty()) return tl::unexpected(std::string(kNoVideoCaptured));
            return Rendered{{}, {}, session.annex_b, Rendered::Form::borrowed};
    }
    // Reached when kind holds a value outside the listed enumerators, for example after a cast
    // from a number.
    return tl::unexpected(fmt::format("unknown export kind {}", to_byte(kind)));
}

}  // namespace

tl::expected<ExportedFile, std::string> write_export(ExportKind kind,
                                                     const std::filesystem::path& path,
                                                     const model::StreamSession& session,
                                                     const model::StreamSession* baseline) {
    // Must stay alive until the write has finished, because bytes below is only a view into it or
    // into the session.
    auto rendered = render(kind, session, baseline);
    if (!rendered) return tl::unexpected(std::move(rendered.error()));
    const std::span<const std::uint8_t> bytes = rendered->bytes();
    if (auto written = platform::write_file_atomic(path, bytes); !written) {
        // The error may quote the temporary path, which is no more UTF-8
        // than the target's.
        return tl::unexpected(text::decode_utf8_lossy(
            fmt::format("failed to write {}: {}", path.native(), written.error().text)));
    }
    // The size is the number of bytes handed to the writer, so for text it counts UTF-8 bytes and
    // not characters.
    return ExportedFile{path, bytes.size(), kind};
}

}  // namespace ondrel::exports
