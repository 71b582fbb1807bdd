/*
 * Draws the details of one access unit: a heading, a row of badges, five rows of values and the
 * warning lines, if there are some. The frame is looked up again on each call from the draft's
 * selection, so no pointer into the session outlives the call. The texts and the choice of status
 * come from the gop_texts helpers, and this code lays them out. A session without access units
 * gets a short notice instead.
 */
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "gop_texts.hpp"
#include "gop_views.hpp"
#include "ondrel/analysis/gop_chart.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/key_value_row.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/keys.hpp"
#include "value_line.hpp"

namespace ondrel::gop {
namespace {

namespace keys = i18n::keys;

constexpr ecomp::IconId kInspectorIcon = 177;
const gui::FontId kEmptyFont{12.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kWarningFont{11.5F, gui::FontFamily::Proportional, {}};

}  // namespace

void show_frame_badges(gui::Ui& ui, const ecomp::CatalogRef& texts,
                       const model::AccessUnitFrame& frame) {
    const std::string number = fmt::format("#{}", frame.index);
    const std::string_view kind = analysis::frame_kind_label(frame.kind);
    const FrameStatus status = frame_status(frame);
    const std::string_view status_text = texts.lookup(status.key);
    // The closures capture the local strings by reference. That holds because wrap is declared
    // after them and so is destroyed before the texts and closures it draws from.
    const std::array<std::function<void(gui::Ui&)>, 3> badges{
        [&](gui::Ui& r) {
            (void)ecomp::show_badge(r, {number, ecomp::Tone::Accent});
        },
        [&](gui::Ui& r) {
            (void)ecomp::show_badge(r, {kind, ecomp::Tone::Neutral});
        },
        [&](gui::Ui& r) {
            (void)ecomp::show_badge(r, {status_text, status.tone});
        },
    };
    ecomp::WrapRow wrap(ui, ui.make_id("rtsp-gop-badges"), {ui.item_spacing(), {}});
    for (const auto& draw : badges) wrap.item(draw);
}

void show_frame_inspector(gui::Ui& ui, const ecomp::CatalogRef& texts,
                          const model::StreamSession& session,
                          const application::ViewState& draft) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    ecomp::SectionOptions heading;
    heading.title = texts.lookup(keys::gop_inspector_title);
    heading.icon = kInspectorIcon;
    (void)ecomp::show_section(ui, heading);
    ui.add_space(4.0F);

    // The pointer refers into session.access_units. It is null only for an empty list, because a
    // selection that matches no frame falls back to the first one.
    const model::AccessUnitFrame* frame =
        inspected_frame(session.access_units, draft.selected_frame);
    if (frame == nullptr) {
        (void)ui.label_styled(texts.lookup(keys::gop_empty), kEmptyFont, tokens.text_muted,
                              gui::TextWrap::Wrap);
        return;
    }
    show_frame_badges(ui, texts, *frame);
    ui.add_space(4.0F);

    // The rows below pick these values by fixed index, so a change of order in frame_values must
    // be repeated here.
    const std::array<std::string, 5> values = frame_values(*frame);
    gui::UiBuilder rows;
    rows.layout = gui::Layout::top_down(gui::Align::Min);
    (void)ui.child(std::move(rows), [&](gui::Ui& c) {
        c.set_item_spacing({c.item_spacing().x, 0.0F});
        (void)ecomp::show_key_value_row(c, texts.lookup(keys::gop_kv_offset_ts), values[0], true,
                                        true);
        show_value_line_row(c, texts.lookup(keys::gop_kv_size), values[1], true);
        show_value_line_row(c, texts.lookup(keys::gop_kv_nal), values[2], true);
        (void)ecomp::show_key_value_row(c, texts.lookup(keys::gop_kv_params), values[3], false,
                                        true);
        show_value_line_row(c, texts.lookup(keys::gop_kv_pkt_ids), values[4], false);
    });

    const std::vector<std::string> warnings = frame_warning_lines(*frame);
    // Returning before the gap is added keeps a frame without warnings from ending in empty space.
    if (warnings.empty()) return;
    ui.add_space(6.0F);
    for (const std::string& line : warnings) {
        (void)ui.label_styled(line, kWarningFont, tokens.danger, gui::TextWrap::Wrap);
    }
}

}  // namespace ondrel::gop
