#include "ondrel/export/write_export.hpp"

#include <cstdint>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include <ondrel/export/html_report.hpp>
#include <ondrel/export/json_report.hpp>
#include <ondrel/export/markdown_report.hpp>
#include <ondrel/model/session_file.hpp>
#include <ondrel/platform/file_output.hpp>
#include <ondrel/text/utf8.hpp>

#include "valid_utf8.hpp"

namespace ondrel::exports {
namespace {

constexpr std::string_view kNoVideoCaptured =
    "No H.264/H.265 video bitstream payloads were captured in this session.";

// Either a text document or the raw stream, which is borrowed from the
// session rather than copied.
struct Rendered {
    std::string text;
    std::span<const std::uint8_t> raw;
    bool is_raw = false;

    std::span<const std::uint8_t> bytes() const {
        if (is_raw) return raw;
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
};

tl::expected<Rendered, std::string> render(ExportKind kind, const model::StreamSession& session,
                                           const model::StreamSession* baseline) {
    switch (kind) {
        case ExportKind::Json: {
            auto text = render_json_report(session, baseline);
            if (!text) return tl::unexpected(std::move(text.error()));
            return Rendered{std::move(*text), {}, false};
        }
        case ExportKind::Markdown:
            return Rendered{render_markdown_report(session, baseline), {}, false};
        case ExportKind::Html:
            return Rendered{render_html_report(session, baseline), {}, false};
        case ExportKind::Pdf:
            return tl::unexpected(std::string("PDF report export is not built yet"));
        case ExportKind::Session: {
            auto text = model::encode_session_file(session);
            if (!text) return tl::unexpected(std::move(text.error()));
            // A session file must read back; its reader refuses ill-formed UTF-8.
            make_valid_utf8(*text);
            return Rendered{std::move(*text), {}, false};
        }
        case ExportKind::AnnexB:
            if (session.annex_b.empty()) return tl::unexpected(std::string(kNoVideoCaptured));
            return Rendered{{}, session.annex_b, true};
    }
    return tl::unexpected(fmt::format("unknown export kind {}", to_byte(kind)));
}

}  // namespace

tl::expected<ExportedFile, std::string> write_export(ExportKind kind,
                                                     const std::filesystem::path& path,
                                                     const model::StreamSession& session,
                                                     const model::StreamSession* baseline) {
    auto rendered = render(kind, session, baseline);
    if (!rendered) return tl::unexpected(std::move(rendered.error()));
    const std::span<const std::uint8_t> bytes = rendered->bytes();
    if (auto written = platform::write_file_atomic(path, bytes); !written) {
        // The error may quote the temporary path, which is no more UTF-8
        // than the target's.
        return tl::unexpected(text::decode_utf8_lossy(
            fmt::format("failed to write {}: {}", path.native(), written.error().text)));
    }
    return ExportedFile{path, bytes.size(), kind};
}

}  // namespace ondrel::exports
