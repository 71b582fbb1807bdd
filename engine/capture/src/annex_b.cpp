// Rebuilding the received video as an Annex B elementary stream.
#include <array>

#include <ondrel/media/payload_units.hpp>
#include <ondrel/text/ascii.hpp>

#include "ondrel/capture/session_draft.hpp"
#include "saturating.hpp"
#include "whole_block.hpp"

namespace ondrel::capture {
namespace {

// Four bytes that go before each NAL unit in the stream. Fragments that carry a unit on get none,
// so a start code also marks where the previous unit ends.
constexpr std::array<std::uint8_t, 4> kStartCode{0, 0, 0, 1};

bool is_codec(std::string_view codec, std::string_view name) {
    return codec.size() == 4 && text::equals_ignore_ascii_case(codec, name);
}

}  // namespace

void SessionDraft::write_nal_unit(std::span<const std::uint8_t> unit) {
    // The size is checked with start code and unit together, before anything is written, so no
    // start code is left without its unit. The sums saturate, so a huge size fails the limit
    // instead of wrapping below it.
    const std::size_t total =
        saturating_add(saturating_add(annex_b.size(), kStartCode.size()), unit.size());
    if (total > kMaxAnnexBBytes) return;
    reserve_growing_block(annex_b, total, kMaxAnnexBBytes);
    annex_b.insert(annex_b.end(), kStartCode.begin(), kStartCode.end());
    annex_b.insert(annex_b.end(), unit.begin(), unit.end());
}

void SessionDraft::write_continuation(std::span<const std::uint8_t> fragment) {
    const std::size_t total = saturating_add(annex_b.size(), fragment.size());
    if (total > kMaxAnnexBBytes) return;
    reserve_growing_block(annex_b, total, kMaxAnnexBBytes);
    annex_b.insert(annex_b.end(), fragment.begin(), fragment.end());
}

AnnexBCodec annex_b_codec(std::string_view codec) {
    if (is_codec(codec, "h264")) return AnnexBCodec::H264;
    if (is_codec(codec, "h265") || is_codec(codec, "hevc")) return AnnexBCodec::H265;
    return AnnexBCodec::None;
}

void SessionDraft::append_annex_b(std::string_view codec, std::span<const std::uint8_t> payload) {
    append_annex_b(annex_b_codec(codec), payload);
}

void SessionDraft::append_annex_b(AnnexBCodec codec, std::span<const std::uint8_t> payload) {
    if (codec == AnnexBCodec::None) return;
    // Parameter sets are noted before the piece is written, so an SPS still reaches the draft when
    // the stream has no room left for its bytes.
    const bool h264 = codec == AnnexBCodec::H264;
    auto write = [&](const media::PayloadPiece& piece) {
        switch (piece.parameter_set) {
            case media::ParameterSetKind::vps:
                note_parameter_set("VPS");
                break;
            case media::ParameterSetKind::sps:
                // Set before the SPS is parsed, so it tells that one was received, not that it
                // could be read.
                sps_in_band = true;
                note_parameter_set("SPS");
                apply_sps(h264 ? "H264" : "H265", piece.bytes);
                break;
            case media::ParameterSetKind::pps:
                note_parameter_set("PPS");
                break;
            case media::ParameterSetKind::none:
                break;
        }
        // A fragmented unit gives one piece that starts it and further ones that do not. The
        // latter are appended bare and join the bytes already written.
        if (piece.starts_unit) {
            write_nal_unit(piece.bytes);
        } else {
            write_continuation(piece.bytes);
        }
    };
    if (h264) {
        media::for_each_h264_piece(payload, write);
    } else {
        media::for_each_h265_piece(payload, write);
    }
}

}  // namespace ondrel::capture
