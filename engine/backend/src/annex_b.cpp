// Rebuilding the received video as an Annex B elementary stream.
#include <array>

#include <ondrel/text/ascii.hpp>

#include "ondrel/backend/session_draft.hpp"
#include "saturating.hpp"

namespace ondrel::backend {
namespace {

constexpr std::array<std::uint8_t, 4> kStartCode{0, 0, 0, 1};

bool is_codec(std::string_view codec, std::string_view name) {
    return codec.size() == 4 && text::equals_ignore_ascii_case(codec, name);
}

std::uint16_t read_be16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// Walks the size-prefixed units of an STAP-A or AP from `position`; stops at the
// first size below `min_size` or one that runs past the end.
template <class Visit>
void split_aggregate(std::span<const std::uint8_t> payload, std::size_t position,
                     std::size_t min_size, Visit visit) {
    while (position + 2 <= payload.size()) {
        const std::size_t size = read_be16(payload, position);
        if (size < min_size || position + 2 + size > payload.size()) return;
        visit(payload.subspan(position + 2, size));
        position += 2 + size;
    }
}

}  // namespace

namespace {

// Room for the whole stream up front: pages are only taken when written, and
// the stream never moves while it grows.
void reserve_once(std::vector<std::uint8_t>& annex_b) {
    if (annex_b.capacity() < kMaxAnnexBBytes) annex_b.reserve(kMaxAnnexBBytes);
}

}  // namespace

void SessionDraft::write_nal_unit(std::span<const std::uint8_t> unit) {
    const std::size_t total =
        saturating_add(saturating_add(annex_b.size(), kStartCode.size()), unit.size());
    if (total > kMaxAnnexBBytes) return;
    reserve_once(annex_b);
    annex_b.insert(annex_b.end(), kStartCode.begin(), kStartCode.end());
    annex_b.insert(annex_b.end(), unit.begin(), unit.end());
}

void SessionDraft::write_continuation(std::span<const std::uint8_t> fragment) {
    if (saturating_add(annex_b.size(), fragment.size()) > kMaxAnnexBBytes) return;
    reserve_once(annex_b);
    annex_b.insert(annex_b.end(), fragment.begin(), fragment.end());
}

void SessionDraft::append_annex_b(std::string_view codec, std::span<const std::uint8_t> payload) {
    if (payload.empty() || codec.size() != 4) return;
    if (is_codec(codec, "h264")) {
        const std::uint8_t type = payload[0] & 0x1F;
        auto in_band_sps = [this](std::span<const std::uint8_t> unit) {
            sps_in_band = true;
            note_parameter_set("SPS");
            apply_sps("H264", unit);
        };
        if (type == 7) {
            in_band_sps(payload);
            write_nal_unit(payload);
        } else if (type == 8) {
            note_parameter_set("PPS");
            write_nal_unit(payload);
        } else if (type >= 1 && type <= 23) {
            write_nal_unit(payload);
        } else if (type == 24) {
            if (payload.size() < 3) return;
            split_aggregate(payload, 1, 1, [&](std::span<const std::uint8_t> unit) {
                const std::uint8_t unit_type = unit[0] & 0x1F;
                if (unit_type == 7) in_band_sps(unit);
                if (unit_type == 8) note_parameter_set("PPS");
                write_nal_unit(unit);
            });
        } else if (type == 28) {
            if (payload.size() < 2) return;
            if (payload[1] & 0x80) {
                const std::uint8_t header = (payload[0] & 0xE0) | (payload[1] & 0x1F);
                write_nal_unit(std::span<const std::uint8_t>(&header, 1));
            }
            write_continuation(payload.subspan(2));
        }
        return;
    }
    if (is_codec(codec, "h265") || is_codec(codec, "hevc")) {
        if (payload.size() < 2) return;
        const std::uint8_t type = (payload[0] >> 1) & 0x3F;
        auto note_unit = [this](std::uint8_t unit_type, std::span<const std::uint8_t> unit) {
            if (unit_type == 32) note_parameter_set("VPS");
            if (unit_type == 33) {
                sps_in_band = true;
                note_parameter_set("SPS");
                apply_sps("H265", unit);
            }
            if (unit_type == 34) note_parameter_set("PPS");
        };
        if (type < 48) {
            note_unit(type, payload);
            write_nal_unit(payload);
        } else if (type == 48) {
            if (payload.size() < 4) return;
            split_aggregate(payload, 2, 2, [&](std::span<const std::uint8_t> unit) {
                note_unit((unit[0] >> 1) & 0x3F, unit);
                write_nal_unit(unit);
            });
        } else if (type == 49) {
            if (payload.size() < 3) return;
            if (payload[2] & 0x80) {
                const std::array<std::uint8_t, 2> header{
                    static_cast<std::uint8_t>((payload[0] & 0x81) | ((payload[2] & 0x3F) << 1)),
                    payload[1]};
                write_nal_unit(header);
            }
            write_continuation(payload.subspan(3));
        }
    }
}

}  // namespace ondrel::backend
