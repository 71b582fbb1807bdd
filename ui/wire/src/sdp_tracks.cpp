/*
 * Draws the SDP card: a header and a scrolling list with one box for each track of the session.
 * sdp_track_lines turns a track into plain texts and a tone, and show_track only lays these out,
 * so wording can change without touching the drawing. Missing values appear as a dash rather than
 * dropping their line, except for the profile line, which is left out as a whole.
 */
#include "ondrel/wire/sdp_tracks.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "layout_helpers.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/text/ascii.hpp"

namespace ondrel::wire {

namespace {

constexpr ecomp::IconId kSdpIcon = 56;
constexpr std::string_view kMissing = "—";

const gui::FontId kHeaderFont{12.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kLineFont{11.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kEmptyFont{12.0F, gui::FontFamily::Proportional, {}};

// Formats the value if there is one and gives the dash otherwise, so a stored zero stays distinct
// from a missing value.
template <class T>
std::string or_missing(const std::optional<T>& value) {
    return value ? fmt::format("{}", *value) : std::string(kMissing);
}

void show_track(gui::Ui& ui, const model::SdpTrackSummary& track,
                const ecomp::ThemeTokens& tokens) {
    const SdpTrackLines lines = sdp_track_lines(track);
    ecomp::BoxLook look;
    look.fill = tokens.surface;
    look.border = tokens.border;
    look.radius = 7;
    look.margin = {10.0F, 10.0F, 7.0F, 7.0F};
    (void)ecomp::show_box(ui, look, {}, [&](gui::Ui& body) {
        body.set_item_spacing({body.item_spacing().x, 3.0F});
        show_control_row(body, [&](gui::Ui& row) {
            (void)ecomp::show_badge(row, {lines.badge, lines.tone});
            (void)row.label_styled(lines.header, kHeaderFont, tokens.text, gui::TextWrap::Elide);
        });
        (void)body.label_styled(lines.control, kLineFont, tokens.text_muted, gui::TextWrap::Elide);
        // Boxes with a profile are one line taller than the others, so the list height cannot be
        // computed from the track count alone.
        if (lines.profile) {
            (void)body.label_styled(*lines.profile, kLineFont, tokens.accent_strong,
                                    gui::TextWrap::Elide);
        }
    });
}

}  // namespace

// A video track with codec H264, payload type 96 and clock rate 90000 gives the badge "VIDEO" and
// the header "H264 · PT 96 · 90000 Hz". Without a clock rate the header ends in "— Hz".
SdpTrackLines sdp_track_lines(const model::SdpTrackSummary& track) {
    SdpTrackLines lines;
    lines.badge = text::to_ascii_upper(track.media);
    // Compares the media name as stored, not the upper-case badge, so only the exact lower-case
    // "video" gets the accent tone.
    lines.tone = track.media == "video" ? ecomp::Tone::Accent : ecomp::Tone::Neutral;
    lines.header = fmt::format("{} · PT {} · {} Hz", track.codec, or_missing(track.payload_type),
                               or_missing(track.clock_rate));
    lines.control = fmt::format("control: {}", track.control.value_or(std::string(kMissing)));
    // The packetization mode is shown only together with a profile-level-id. If the id is there
    // but the mode is not, the line ends in "pkt-mode=—".
    if (track.profile_level_id) {
        lines.profile = fmt::format("profile-level-id={} · pkt-mode={}", *track.profile_level_id,
                                    track.packetization_mode.value_or(std::string(kMissing)));
    }
    return lines;
}

// Takes 62 off the band for what surrounds the list, but leaves at least 110: a band of 256 gives
// 194, one of 160 would give 98 and is raised to 110.
float sdp_scroll_max_height(float band_height) {
    return std::max(band_height - 62.0F, 110.0F);
}

void show_sdp_tracks(gui::Ui& ui, const application::AppSnapshot& snapshot, float band_height) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const auto& tracks = snapshot.session.sdp_tracks;
    (void)ecomp::show_card(ui, band_card_options(band_height), {}, [&](gui::Ui& body) {
        body.set_item_spacing({body.item_spacing().x, 6.0F});
        ecomp::SectionOptions header;
        header.title = texts.lookup(i18n::keys::wire_sdp_title);
        header.icon = kSdpIcon;
        (void)ecomp::show_section(body, header);
        show_measured_scroll(
            body, "rtsp-sdp-tracks-scroll", sdp_scroll_max_height(band_height), [&](gui::Ui& list) {
                if (tracks.empty()) {
                    (void)list.label_styled(texts.lookup(i18n::keys::wire_sdp_empty), kEmptyFont,
                                            tokens.text_muted, gui::TextWrap::Wrap);
                    // Leaves only the list callback; the card and its header are already in place.
                    return;
                }
                // The automatic spacing is switched off because the loop adds its own gap of 6
                // after each box. With both, the gaps would add up.
                list.set_item_spacing({list.item_spacing().x, 0.0F});
                for (const model::SdpTrackSummary& track : tracks) {
                    show_track(list, track, tokens);
                    // Allocated, so that the space after the last box counts.
                    (void)list.allocate_space({0.0F, 6.0F});
                }
            });
    });
}

}  // namespace ondrel::wire
