/*
 * Converts between NalNote, which borrows its texts, and NalEvent, which owns them: to_event
 * copies the texts so the event can outlive the sink call, while note_of only points into the
 * event.
 */
#include <ondrel/media/nal_event.hpp>

namespace ondrel::media {
namespace {

std::optional<std::string> owned(const std::optional<std::string_view>& text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::optional<std::string_view> viewed(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

}  // namespace

NalEvent to_event(const NalNote& note) {
    return NalEvent{std::string(note.codec), std::string(note.kind), std::string(note.summary),
                    owned(note.packet_id),   owned(note.detail),     note.rtp_timestamp};
}

// The event must stay alive and unchanged while the note is in use.
NalNote note_of(const NalEvent& event) {
    return NalNote{event.codec,          event.kind,         event.summary, viewed(event.packet_id),
                   viewed(event.detail), event.rtp_timestamp};
}

}  // namespace ondrel::media
