/*
 * Writes a session as .odsession JSON and turns such bytes back into a session. The writer wraps
 * the session in an envelope with version, product and save time, and puts the video bytes beside
 * it as Base64. Decoding tries that envelope first and falls back to the older manifest form,
 * which yields little more than a session id. Reading the bytes from disk, under a size limit, is
 * a separate step, so decoding itself touches no file. Failures, including lack of memory while
 * decoding, are returned as message text.
 */
#include "ondrel/model/session_file.hpp"

#include <cstring>
#include <new>
#include <optional>

#include <fmt/format.h>

#include <ondrel/base64/base64.hpp>
#include <ondrel/file/read_file.hpp>
#include <ondrel/json/json.hpp>
#include <ondrel/text/time_format.hpp>
#include <ondrel/text/utf8.hpp>
#include <ondrel/text/white_space.hpp>

#include "ondrel/model/json_form.hpp"

namespace ondrel::model {
namespace {

// The envelope as read; the session is read in place, the Base64 text kept
// as it stood until it is decoded.
struct OdsessionEnvelope {
    // Checked after the whole envelope has been read: a version above kSessionFileVersion is
    // refused, a lower one accepted.
    std::uint32_t version = 0;
    std::string product;
    std::string product_version;
    std::string created_at;
    std::string session_id;
    StreamSession session;
    std::optional<std::string> annex_b_b64;
};

constexpr std::string_view kLegacyTransport = "Legacy v1 .odsession";
constexpr std::string_view kLegacySessionId = "legacy-session";
constexpr std::string_view kFallbackFileName = "session.odsession";

// A rough size of the written file, so the output grows once instead of by
// repeated doubling when the session is large.
std::size_t estimated_size(const StreamSession& s) {
    // Base64 turns 3 bytes into 4 characters; the extra group covers a remainder. For 10 video
    // bytes, (10 / 3 + 1) * 4 gives 16, the exact length, and for 12 it gives 20 where 16 would
    // do. The other factors are rough sizes per record, so a wrong guess affects only allocation,
    // not the output.
    return 4096 + (s.annex_b.size() / 3 + 1) * 4 + s.rtp_packets.size() * 420 +
           s.access_units.size() * 700 + s.telemetry.size() * 160 + s.rtcp_packets.size() * 260 +
           s.messages.size() * 2048;
}

constexpr std::string_view kManifestProduct[] = {"manifest", "product"};
constexpr std::string_view kManifestSessionId[] = {"manifest", "sessionId"};

// The legacy test needs two values of the manifest; the rest of the file is
// only checked, never built, so a hostile file costs no more than its bytes.
tl::expected<StreamSession, std::string> read_legacy_form(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now) {
    // The results are read by position below, so [0] is the product and [1] the session id.
    const json::MemberPath paths[] = {kManifestProduct, kManifestSessionId};
    const auto picked = json::pick_members(bytes, paths);
    if (!picked) {
        return tl::unexpected(fmt::format("malformed .odsession JSON: {}", picked.error().text()));
    }
    const auto& product = (*picked)[0];
    // A product that is absent, not a text or a different text ends in the same message.
    if (!product || product->as_string() == nullptr ||
        *product->as_string() != kSessionFileProduct) {
        return tl::unexpected(std::string("file is not a valid Ondrel .odsession archive"));
    }
    const auto& id = (*picked)[1];
    StreamSession s = StreamSession::empty();
    // An absent id, or one that is not a text, such as the number 7, becomes "legacy-session" and
    // does not fail the read.
    s.session_id =
        id && id->as_string() != nullptr ? *id->as_string() : std::string(kLegacySessionId);
    // The time passed in by the caller, not one taken from the file.
    s.created_at = text::format_rfc3339_offset(now);
    s.source = ProbeSource::SessionFile{std::string(file_name)};
    s.transport_used = std::string(kLegacyTransport);
    return s;
}

// Bad input is returned as an error, while std::bad_alloc passes through to decode_session_file.
tl::expected<StreamSession, std::string> decode_or_throw(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now) {
    // When the envelope cannot be read its error is dropped, and the message comes from the legacy
    // reader. Broken JSON is thus reported as malformed, and sound JSON with neither a full
    // envelope nor a matching manifest as not a valid archive.
    if (auto envelope = json::from_json<OdsessionEnvelope>(bytes)) {
        if (envelope->product != kSessionFileProduct) {
            return tl::unexpected(fmt::format("unsupported .odsession product '{}'",
                                              text::excerpt(envelope->product)));
        }
        if (envelope->version > kSessionFileVersion) {
            return tl::unexpected(
                fmt::format("unsupported .odsession version {}", envelope->version));
        }
        StreamSession session = std::move(envelope->session);
        // The video bytes come from the envelope's Base64 member alone; without it, or when it
        // does not decode, they stay empty.
        session.annex_b.clear();
        if (envelope->annex_b_b64) {
            // A damaged Base64 text costs the video bytes, never the session.
            auto decoded = base64::decode(text::trim(*envelope->annex_b_b64));
            if (decoded) session.annex_b = std::move(*decoded);
        }
        return session;
    }
    return read_legacy_form(bytes, file_name, now);
}

}  // namespace
}  // namespace ondrel::model

namespace ondrel::json {
// encode_session_file writes these same keys by hand, so a key renamed here must be renamed there
// too, or new files no longer read back.
template <>
struct Record<model::OdsessionEnvelope> {
    static constexpr std::string_view name = "OdsessionEnvelope";
    static constexpr auto fields = std::tuple{
        field("version", &model::OdsessionEnvelope::version),
        field("product", &model::OdsessionEnvelope::product),
        field("productVersion", &model::OdsessionEnvelope::product_version),
        field("createdAt", &model::OdsessionEnvelope::created_at),
        field("sessionId", &model::OdsessionEnvelope::session_id),
        field("session", &model::OdsessionEnvelope::session),
        field("annexBB64", &model::OdsessionEnvelope::annex_b_b64),
    };
};
}  // namespace ondrel::json

namespace ondrel::model {

tl::expected<std::string, std::string> encode_session_file(const StreamSession& session) {
    return encode_session_file(session, std::chrono::system_clock::now());
}

// The save time is a parameter so that a caller can fix it; the other overload passes the current
// time.
tl::expected<std::string, std::string> encode_session_file(
    const StreamSession& session, std::chrono::system_clock::time_point saved_at) {
    // The writer cannot fail on a well-formed session, so the
    // "serialize .odsession" failure of the format never arises here.
    json::Writer w(estimated_size(session));
    w.begin_object();
    w.key("version");
    w.value_u64(kSessionFileVersion);
    w.key("product");
    w.value_string(kSessionFileProduct);
    w.key("productVersion");
    w.value_string(kSessionFileProductVersion);
    w.key("createdAt");
    w.value_string(text::format_rfc3339_offset(saved_at));
    w.key("sessionId");
    w.value_string(session.session_id);
    w.key("session");
    json::write(w, session);
    // Without video bytes the member is left out, which reads back as an empty optional and so as
    // empty bytes again.
    if (!session.annex_b.empty()) {
        w.key("annexBB64");
        w.value_string(base64::encode(std::span<const std::uint8_t>(session.annex_b)));
    }
    w.end_object();
    return w.take();
}

tl::expected<StreamSession, std::string> decode_session_file(
    std::string_view bytes, std::string_view file_name, std::chrono::system_clock::time_point now) {
    try {
        return decode_or_throw(bytes, file_name, now);
    } catch (const std::bad_alloc&) {
        // Unwinding has already released the partly built session here, which leaves room for this
        // short message.
        return tl::unexpected(session_file_memory_error(file_name));
    }
}

tl::expected<file::FileBytes, std::string> read_session_file_bytes(
    const std::filesystem::path& path) {
    auto file = file::read_file(path, kMaxSessionFileBytes);
    if (!file) {
        // The shift by 20 divides the byte limit by 1048576 to show it in MiB.
        const std::string reason =
            file.error().kind == file::FileErrorKind::too_large
                ? fmt::format("file is larger than the {} MiB limit", kMaxSessionFileBytes >> 20)
                : file.error().reason;
        return tl::unexpected(fmt::format("read .odsession {}: {}", path.string(), reason));
    }
    // The move is needed because *file is a member of the result, and returning it plainly would
    // copy the bytes.
    return std::move(*file);
}

std::string session_file_memory_error(std::string_view shown_path) {
    return fmt::format("read .odsession {}: not enough memory to open the file", shown_path);
}

// A path that ends in a separator, such as "dir/", has an empty file name and gets the fallback,
// as do the dot names and names that are not UTF-8.
std::string session_file_name(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name)) {
        return std::string(kFallbackFileName);
    }
    return name;
}

}  // namespace ondrel::model
