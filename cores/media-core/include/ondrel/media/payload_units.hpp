#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <ondrel/bytes/byte_reader.hpp>

namespace ondrel::media {

enum class ParameterSetKind : std::uint8_t { none, vps, sps, pps };

// One piece of an H.264 or H.265 RTP payload on its way into an Annex B
// stream: a whole NAL unit, the header of a fragmented one rebuilt from its
// FU header, or a fragment's bytes that continue the unit before.
struct PayloadPiece {
    std::span<const std::uint8_t> bytes;
    bool starts_unit = true;  // false for a fragment continuation
    ParameterSetKind parameter_set = ParameterSetKind::none;
};

namespace detail {

// Walks the size-prefixed units of an STAP-A or AP from `position`; stops at
// the first size below `min_size` or one that runs past the end.
template <class Visit>
void split_aggregate(std::span<const std::uint8_t> payload, std::size_t position,
                     std::size_t min_size, Visit&& visit) {
    const bytes::ByteReader reader(payload);
    while (const auto size = reader.u16(position)) {
        if (*size < min_size) return;
        const auto unit = reader.slice(position + 2, *size);
        if (!unit) return;
        visit(*unit);
        position += 2 + std::size_t{*size};
    }
}

inline ParameterSetKind h264_parameter_set(std::uint8_t type) {
    if (type == 7) return ParameterSetKind::sps;
    if (type == 8) return ParameterSetKind::pps;
    return ParameterSetKind::none;
}

inline ParameterSetKind h265_parameter_set(std::uint8_t type) {
    if (type == 32) return ParameterSetKind::vps;
    if (type == 33) return ParameterSetKind::sps;
    if (type == 34) return ParameterSetKind::pps;
    return ParameterSetKind::none;
}

}  // namespace detail

// Cuts an H.264 payload (single unit, STAP-A, FU-A) into pieces in stream
// order; other packet types and malformed payloads give none.
template <class Visit>
void for_each_h264_piece(std::span<const std::uint8_t> payload, Visit&& visit) {
    if (payload.empty()) return;
    const std::uint8_t type = payload[0] & 0x1F;
    if (type >= 1 && type <= 23) {
        visit(PayloadPiece{payload, true, detail::h264_parameter_set(type)});
    } else if (type == 24) {
        if (payload.size() < 3) return;
        detail::split_aggregate(payload, 1, 1, [&](std::span<const std::uint8_t> unit) {
            visit(PayloadPiece{unit, true, detail::h264_parameter_set(unit[0] & 0x1F)});
        });
    } else if (type == 28) {
        if (payload.size() < 2) return;
        if (payload[1] & 0x80) {
            const std::array<std::uint8_t, 1> header{
                static_cast<std::uint8_t>((payload[0] & 0xE0) | (payload[1] & 0x1F))};
            visit(PayloadPiece{header, true, ParameterSetKind::none});
        }
        visit(PayloadPiece{payload.subspan(2), false, ParameterSetKind::none});
    }
}

// The same for H.265 (single unit, AP, FU).
template <class Visit>
void for_each_h265_piece(std::span<const std::uint8_t> payload, Visit&& visit) {
    if (payload.size() < 2) return;
    const std::uint8_t type = (payload[0] >> 1) & 0x3F;
    if (type < 48) {
        visit(PayloadPiece{payload, true, detail::h265_parameter_set(type)});
    } else if (type == 48) {
        if (payload.size() < 4) return;
        detail::split_aggregate(payload, 2, 2, [&](std::span<const std::uint8_t> unit) {
            visit(PayloadPiece{unit, true, detail::h265_parameter_set((unit[0] >> 1) & 0x3F)});
        });
    } else if (type == 49) {
        if (payload.size() < 3) return;
        if (payload[2] & 0x80) {
            const std::array<std::uint8_t, 2> header{
                static_cast<std::uint8_t>((payload[0] & 0x81) | ((payload[2] & 0x3F) << 1)),
                payload[1]};
            visit(PayloadPiece{header, true, ParameterSetKind::none});
        }
        visit(PayloadPiece{payload.subspan(3), false, ParameterSetKind::none});
    }
}

}  // namespace ondrel::media
