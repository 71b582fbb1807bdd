/*
 * Draws the details of one packet in a box of fixed height: a section header, a wrapping line of
 * badges, then a scroll area with the header fields and any warning. The packet is looked up again
 * on each call from the snapshot and the draft's selection, and neither is changed. Values come
 * ready formatted from inspector_values, while labels and badge texts come mostly from the product
 * catalog. The order of drawing matters, since the scroll area takes the height the parts above it
 * leave.
 */
#include <algorithm>
#include <array>
#include <memory>

#include <fmt/format.h>

#include "layout_helpers.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/key_value_row.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/wire/packet_stream.hpp"

namespace ondrel::wire {

namespace {

constexpr ecomp::IconId kInspectorIcon = 170;
const gui::FontId kEmptyFont{11.5F, gui::FontFamily::Proportional, {}};
const gui::FontId kMarkerFont{12.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kWarningFont{11.0F, gui::FontFamily::Proportional, {}};

struct InspectorBadge {
    std::string text;
    ecomp::Tone tone;
};

// Gives two or three badges in display order: the sequence number, the marker badge if the bit is
// set, then either the anomaly or the in-order badge.
std::vector<InspectorBadge> inspector_badges(const ecomp::CatalogRef& texts,
                                             const model::RtpPacketRecord& p) {
    std::vector<InspectorBadge> badges;
    badges.push_back({fmt::format("Seq {}", p.sequence), ecomp::Tone::Accent});
    if (p.marker) {
        badges.push_back(
            {std::string(texts.lookup(i18n::keys::wire_badge_marker)), ecomp::Tone::Warning});
    }
    // The presence of a warning decides, not its text, so an empty one still counts as an anomaly.
    if (p.warning) {
        badges.push_back(
            {std::string(texts.lookup(i18n::keys::wire_badge_anomaly)), ecomp::Tone::Danger});
    } else {
        badges.push_back(
            {std::string(texts.lookup(i18n::keys::wire_badge_inorder)), ecomp::Tone::Success});
    }
    return badges;
}

void show_packet_rows(gui::Ui& ui, const ecomp::CatalogRef& texts, const ecomp::ThemeTokens& tokens,
                      const model::RtpPacketRecord& p) {
    namespace keys = i18n::keys;
    const std::array<std::string, 8> values = inspector_values(p);
    // Each label pairs by index with the same entry of inspector_values, so a new or moved field
    // has to change in both places. There are seven labels for eight values: the last value, the
    // marker, is drawn after the loop with its own font and colour.
    const std::array<std::string_view, 7> labels = {
        texts.lookup(keys::wire_kv_pkt_num),  texts.lookup(keys::wire_kv_arrival),
        texts.lookup(keys::wire_kv_sequence), texts.lookup(keys::wire_kv_rtp_ts),
        texts.lookup(keys::wire_kv_pt),       "SSRC",
        texts.lookup(keys::wire_kv_payload)};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        (void)ecomp::show_key_value_row(ui, labels[i], values[i], true, true);
    }
    (void)ecomp::show_key_value_row_with(
        ui, texts.lookup(keys::wire_kv_marker), true, [&](gui::Ui& end) {
            (void)end.label_styled(values[7], kMarkerFont, tokens.text, gui::TextWrap::Elide);
        });
}

}  // namespace

void show_packet_inspector(gui::Ui& ui, const application::AppSnapshot& snapshot,
                           const application::ViewState& draft, float body_height) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    // May be null, when the selection matches nothing and no visible row names a packet.
    const model::RtpPacketRecord* packet =
        inspected_packet(snapshot.session.rtp_packets, snapshot.packet_rows, draft.selected_packet);
    ecomp::BoxLook look;
    look.fill = tokens.surface;
    look.border = tokens.border;
    look.radius = 10;
    look.margin = {10.0F, 10.0F, 6.0F, 6.0F};
    ecomp::BoxSize size;
    // An available width of 300 gives 298; one of 150 is raised to 180, wider than the space
    // itself.
    size.width = std::max(ui.available_width() - 2.0F, 180.0F);
    // The same formula as inspector_height in packet_body_metrics; change both together.
    size.height = std::max(body_height - 12.0F, 140.0F);
    (void)ecomp::show_box(ui, look, size, [&](gui::Ui& body) {
        // Only the vertical gap is tightened; the horizontal one stays as the style has it.
        body.set_item_spacing({body.item_spacing().x, 2.0F});
        ecomp::SectionOptions header;
        header.title = texts.lookup(i18n::keys::wire_pkt_inspector);
        header.icon = kInspectorIcon;
        (void)ecomp::show_section(body, header);
        if (packet == nullptr) {
            body.add_space(4.0F);
            (void)body.label_styled(texts.lookup(i18n::keys::wire_pkt_empty), kEmptyFont,
                                    tokens.text_muted, gui::TextWrap::Wrap);
            // This leaves only the body callback, so an empty inspector keeps its box, size and
            // header. Past this point `packet` can be dereferenced.
            return;
        }
        const std::vector<InspectorBadge> badges = inspector_badges(texts, *packet);
        const float line =
            ecomp::control_metrics(ecomp::ControlSize::Auto, tokens.comfortable).height;
        {
            // The enclosing block ends the wrap row's lifetime before the scroll area below asks
            // how much height is left.
            ecomp::WrapRow wrap(body, body.make_id("rtsp-pkt-badges"), {{5.0F, 4.0F}, line});
            for (const InspectorBadge& badge : badges) {
                wrap.item([&](gui::Ui& cell) {
                    (void)ecomp::show_badge(cell, {badge.text, badge.tone});
                });
            }
        }
        // The limit is read after the header and badges are laid out, so badges that wrap onto a
        // second line leave less height for the rows, which then scroll.
        show_measured_scroll(
            body, "rtsp-pkt-inspector-scroll", body.available_size().y, [&](gui::Ui& rows) {
                rows.set_item_spacing({rows.item_spacing().x, 0.0F});
                show_packet_rows(rows, texts, tokens, *packet);
                // The full warning text sits below the fields inside the scroll area, so a long
                // one wraps and scrolls instead of enlarging the box.
                if (packet->warning) {
                    rows.add_space(6.0F);
                    (void)rows.label_styled(fmt::format("! {}", *packet->warning), kWarningFont,
                                            tokens.danger, gui::TextWrap::Wrap);
                }
            });
    });
}

}  // namespace ondrel::wire
