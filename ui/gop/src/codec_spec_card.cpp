/*
 * Draws a heading and the eight label and value rows that describe the session's video stream. The
 * value texts come ready-made from codec_spec_values, the labels come from the catalog, and the
 * two lists are joined by position. The session is only read, and nothing is kept between calls.
 */
#include <array>
#include <string_view>

#include "gop_texts.hpp"
#include "gop_views.hpp"
#include "ondrel/ecomp/key_value_row.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/keys.hpp"
#include "value_line.hpp"

namespace ondrel::gop {
namespace {

namespace keys = i18n::keys;

constexpr ecomp::IconId kSpecIcon = 56;

}  // namespace

void show_codec_spec_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                          const model::StreamSession& session) {
    ecomp::SectionOptions heading;
    heading.title = texts.lookup(keys::gop_spec_title);
    heading.icon = kSpecIcon;
    (void)ecomp::show_section(ui, heading);
    ui.add_space(4.0F);

    const std::array<std::string, 8> values = codec_spec_values(session);
    // The order must match codec_spec_values, since only the index ties a label to its value.
    // Moving entry 5 or 6 also means changing the index test in the loop.
    constexpr std::array<std::string_view, 8> labels{
        keys::gop_kv_codec, keys::gop_kv_resolution, keys::gop_kv_profile, keys::gop_kv_chroma,
        keys::gop_kv_fps,   keys::gop_kv_params,     keys::gop_kv_gop,     keys::gop_kv_annexb};
    gui::UiBuilder rows;
    rows.layout = gui::Layout::top_down(gui::Align::Min);
    (void)ui.child(std::move(rows), [&](gui::Ui& c) {
        // With no vertical spacing the rows touch, so the dividers alone separate them.
        c.set_item_spacing({c.item_spacing().x, 0.0F});
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string_view label = texts.lookup(labels[i]);
            const bool divider = i + 1 < values.size();
            // The parameter sets and the cadence can outgrow the column.
            if (i == 5 || i == 6) {
                show_value_line_row(c, label, values[i], divider);
            } else {
                (void)ecomp::show_key_value_row(c, label, values[i], true, divider);
            }
        }
    });
}

}  // namespace ondrel::gop
