#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <ondrel/media/nal_event.hpp>
#include <ondrel/media/rtp_analyzer.hpp>

namespace ondrel::media {

// Hands one note of `observation`'s packet to the sink.
inline void note_packet(NalSink& sink, std::string_view codec,
                        const RtpPacketObservation& observation, std::string_view kind,
                        std::string_view summary, std::optional<std::string_view> detail) {
    sink.on_nal(NalNote{codec, kind, summary, observation.id, detail, observation.rtp_timestamp});
}

// A text with a number or a name in it, written into the caller's buffer
// rather than a string of its own: the note only borrows it.
template <std::size_t N, class... Args>
std::string_view format_into(char (&buffer)[N], fmt::format_string<Args...> form, Args&&... args) {
    const auto written = fmt::format_to_n(buffer, N, form, std::forward<Args>(args)...);
    return std::string_view(buffer, written.out);
}

}  // namespace ondrel::media
