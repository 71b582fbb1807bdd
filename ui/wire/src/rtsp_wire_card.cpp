/*
 * Draws the RTSP card: a header with the button that probes again, a row of user agent presets,
 * and a split pane with the message list beside the raw text of one message. Presets and list
 * clicks write into the draft, and the raw view picks its message from the draft's selected id.
 * The button starts nothing itself; it appends an action for the caller to carry out. The two
 * scroll areas work with content heights computed beforehand, so the measuring code and the
 * drawing code must agree. Each also borrows the analysis scroll style and puts the former style
 * back.
 */
#include "ondrel/wire/rtsp_wire_card.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "layout_helpers.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/card.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/section.hpp"
#include "ondrel/ecomp/split_pane.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/scroll_area.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/probe/user_agent.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::wire {

namespace {

constexpr ecomp::IconId kRtspIcon = 154;
constexpr ecomp::IconId kReprobeIcon = 93;
constexpr float kRowInset = 8.0F;
constexpr float kArrowGap = 6.0F;
constexpr float kOffsetGap = 8.0F;

const gui::FontId kOffsetFont{10.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kRowFont{11.0F, gui::FontFamily::Monospace, {}};
const gui::FontId kUaLabelFont{11.0F, gui::FontFamily::Proportional, {}};

constexpr std::array<probe::UserAgentPreset, 5> kPresets = {
    probe::UserAgentPreset::Ondrel, probe::UserAgentPreset::LibVlc,
    probe::UserAgentPreset::FfmpegLavf, probe::UserAgentPreset::OpenCv,
    probe::UserAgentPreset::Go2rtcFrigate};

// There is one gap fewer than rows, so three rows need three heights and two gaps. Zero rows are
// handled first because `rows - 1` is unsigned and would wrap to a huge number.
float content_height(std::size_t rows) {
    if (rows == 0) return 0.0F;
    return static_cast<float>(rows) * kMessageRowHeight +
           static_cast<float>(rows - 1) * kMessageRowGap;
}

// Paints from the outside in: the offset at the right edge, the arrow at the left, and the title
// in whatever room remains. The order matters, since the title's limits come from the rectangles
// that the first two texts occupy.
void paint_message_row(gui::Ui& ui, const MessageRow& row, gui::Rect rect, bool selected,
                       bool hovered, const analysis::AnalysisPalette& palette,
                       const ecomp::ThemeTokens& tokens) {
    gui::Painter painter = ui.painter();
    if (selected) {
        painter.rect(rect, gui::CornerRadius::same(5), tokens.accent_subtle,
                     gui::Stroke{1.0F, tokens.accent}, gui::StrokeKind::Inside);
    } else if (hovered) {
        painter.rect_filled(rect, gui::CornerRadius::same(5), tokens.hover);
    }
    const float mid = rect.center().y;
    const gui::Rect offset =
        painter.text({rect.max.x - kRowInset, mid}, gui::Align2::right_center(), row.offset,
                     kOffsetFont, tokens.text_muted);
    const gui::Rect arrow =
        painter.text({rect.min.x + kRowInset, mid}, gui::Align2::left_center(), row.arrow, kRowFont,
                     arrow_colour(row.tone, palette, tokens));
    const float title_x = arrow.max.x + kArrowGap;
    // For example, an arrow ending at x = 20 and an offset starting at x = 200 leave 200 - 8 - 26
    // = 166 for the title.
    const float room = offset.min.x - kOffsetGap - title_x;
    // In a very narrow row the arrow and the offset are kept and the title is dropped, so no
    // layout is attempted with a zero or negative width.
    if (room <= 0.0F) return;
    const gui::Galley title = ui.ctx().layout(row.title, kRowFont, gui::TextWrap::Elide, room);
    // The galley is placed by its top, so half its height is subtracted to centre it on the same
    // line as the other two texts.
    painter.galley({title_x, mid - title.size.y / 2.0F}, title, tokens.text);
}

}  // namespace

void show_rtsp_wire_card(gui::Ui& ui, const application::AppSnapshot& snapshot,
                         application::ViewState& draft, std::vector<application::Action>& actions,
                         float band_height) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    (void)ecomp::show_card(ui, band_card_options(band_height), {}, [&](gui::Ui& body) {
        // A tighter vertical spacing between header, presets and split, which leaves more of the
        // fixed band height for the messages.
        body.set_item_spacing({body.item_spacing().x, 4.0F});
        ecomp::SectionOptions header;
        header.title = texts.lookup(i18n::keys::wire_rtsp_title);
        header.icon = kRtspIcon;
        (void)ecomp::show_section(body, header, [&](gui::Ui& end) {
            show_reprobe_button(end, snapshot, draft, actions);
        });
        show_user_agent_presets(body, draft);

        // Read after the header and the presets have taken their space, so the split gets only
        // what is left.
        const gui::Vec2 available = body.available_size();
        // The minimums keep the split usable in a small card: it is laid out at least 320 wide,
        // even if that is more than the card offers, and its height never reaches zero.
        const float split_width = std::max(available.x, 320.0F);
        const float split_height = std::max(available.y, 1.0F);
        show_fixed_cell(body, {split_width, split_height}, [&](gui::Ui& block) {
            ecomp::SplitPaneOptions split;
            split.id = "rtsp-wire-msg-split";
            split.default_size = message_list_default_width(split_width);
            split.min_primary = 160.0F;
            split.min_secondary = 200.0F;
            const auto& messages = snapshot.session.messages;
            ecomp::show_split_pane(
                block, split,
                [&](gui::Ui& pane) {
                    // The pane's own height is passed on, as each side scrolls separately within
                    // it.
                    show_rtsp_message_list(pane, messages, draft, pane.available_size().y);
                },
                [&](gui::Ui& pane) {
                    show_rtsp_raw_message(pane, messages, draft.selected_message,
                                          pane.available_size().y);
                });
        });
    });
}

void show_user_agent_presets(gui::Ui& ui, application::ViewState& draft) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const std::string label = fmt::format("{}:", texts.lookup(i18n::keys::wire_ua_label));
    // The wrapping row uses the height of a small control, which is also the size of the chips, so
    // the label shares their line height.
    const float line = ecomp::control_metrics(ecomp::ControlSize::Small, tokens.comfortable).height;
    ecomp::WrapRow wrap(ui, ui.make_id("rtsp-ua-presets"), {{5.0F, 3.0F}, line});
    wrap.item([&](gui::Ui& cell) {
        (void)cell.label_styled(label, kUaLabelFont, tokens.text_muted, gui::TextWrap::None);
    });
    for (const probe::UserAgentPreset preset : kPresets) {
        wrap.item([&](gui::Ui& cell) {
            ecomp::ButtonOptions chip;
            chip.label = probe::user_agent_label(preset);
            chip.variant = ecomp::ButtonVariant::Ghost;
            chip.size = ecomp::ControlSize::Small;
            // Compared before the click is handled, so a newly chosen preset is highlighted from
            // the next pass. Exactly one value is stored, and clicking it again changes nothing.
            chip.selected = draft.probe_user_agent == preset;
            if (ecomp::show_button(cell, chip).clicked) draft.probe_user_agent = preset;
        });
    }
}

void show_reprobe_button(gui::Ui& ui, const application::AppSnapshot& snapshot,
                         const application::ViewState& draft,
                         std::vector<application::Action>& actions) {
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    // A new probe needs a URL that is more than white space, and no other probe may be running.
    const bool enabled = !snapshot.probe_running && !text::trim(draft.probe_url).empty();
    ecomp::ButtonOptions button;
    button.label = texts.lookup(i18n::keys::wire_reprobe_ua);
    button.leading_icon = kReprobeIcon;
    button.variant = ecomp::ButtonVariant::Secondary;
    button.size = ecomp::ControlSize::Small;
    gui::UiBuilder region;
    region.disabled = !enabled;
    (void)ui.child(std::move(region), [&](gui::Ui& inner) {
        // The condition is tested again beside the click, so the action is queued only when a
        // probe may start, whatever the disabled region reports.
        if (ecomp::show_button(inner, button).clicked && enabled) {
            // The configuration is built from the draft at the moment of the click, so later edits
            // to the draft do not alter an action already queued.
            actions.emplace_back(
                application::actions::StartProbe{transaction::build_probe_config(draft)});
        }
    });
}

void show_rtsp_message_list(gui::Ui& ui, std::span<const model::RtspExchangeRecord> messages,
                            application::ViewState& draft, float pane_height) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    // The scroll style is set on the caller's Ui, not on a child, so the old one is kept here and
    // put back after the list.
    const std::shared_ptr<const gui::Style> saved = ui.style_ptr();
    analysis::use_analysis_scroll_style(ui);
    gui::ScrollAreaOptions options;
    options.id = gui::Id::from_text("rtsp-msg-list");
    options.max_height = pane_height;
    options.min_height = 0.0F;
    // The full height is known from the row count alone. It must match what the loop allocates, or
    // the scroll range would not fit the rows.
    options.content_height = content_height(messages.size());
    (void)gui::show_scroll_area(ui, options, [&](gui::Ui& list, gui::Rect visible) {
        // The vertical spacing has to equal kMessageRowGap, because both content_height and the
        // row pitch below count on it.
        list.set_item_spacing({list.item_spacing().x, kMessageRowGap});
        const gui::Id row_id = list.make_id("rtsp-msg-row");
        const float width = std::max(list.available_width(), kMessageRowMinWidth);
        // The distance from the top of one row to the top of the next. Row i starts at i times
        // this value, which lets the loop test visibility without asking the layout.
        const float pitch = kMessageRowHeight + kMessageRowGap;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // Every row is laid out; only those in view are formatted and drawn.
            const float top = static_cast<float>(i) * pitch;
            // A row that only touches the edge of the visible range is still drawn. The skipped
            // ones take up their space, so later rows keep their positions.
            if (top + kMessageRowHeight < visible.min.y || top > visible.max.y) {
                (void)list.allocate_space({width, kMessageRowHeight});
                continue;
            }
            const model::RtspExchangeRecord& message = messages[i];
            const gui::Rect rect = list.allocate_space({width, kMessageRowHeight});
            // The widget id comes from the row's index, while the selection below uses the message
            // id.
            const gui::Response r = list.interact(rect, row_id.with(i), gui::Sense::clickable());
            // Taken before the click is handled, so the highlight moves on the next pass. With no
            // selection no row is highlighted, although the raw view then shows the first message.
            const bool selected = draft.selected_message == message.id;
            const MessageRow row = message_row(message);
            paint_message_row(list, row, rect, selected, r.hovered, palette, tokens);
            // The row is painted by hand, so it is reported here as a list item with its title and
            // selected state.
            list.record(
                gui::widget_info(r.id, gui::Role::ListItem, row.title, list.is_enabled(), rect),
                selected);
            if (r.clicked) draft.selected_message = message.id;
        }
    });
    // Without this, widgets drawn later in the same Ui would inherit the analysis scroll style.
    ui.set_style(saved);
}

// Shows the selected message, or the first one if the selection finds no match, or a catalog text
// when the list is empty.
void show_rtsp_raw_message(gui::Ui& ui, std::span<const model::RtspExchangeRecord> messages,
                           const std::optional<std::string>& selected, float pane_height) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const analysis::AnalysisPalette palette = analysis::analysis_palette(tokens.dark);
    const ecomp::CatalogRef texts = i18n::product_catalog(ui.ctx());
    const model::RtspExchangeRecord* message = shown_message(messages, selected);
    // A view into the record, not a copy, so `messages` must stay alive until the box is drawn.
    const std::string_view raw = message != nullptr ? std::string_view(message->raw_redacted)
                                                    : texts.lookup(i18n::keys::wire_rtsp_empty);
    ecomp::BoxLook look;
    look.fill = palette.chart_background;
    look.border = tokens.border;
    look.radius = 7;
    look.margin = gui::Margin::same(8.0F);
    (void)ecomp::show_box(ui, look, {}, [&](gui::Ui& box) {
        const std::shared_ptr<const gui::Style> saved = box.style_ptr();
        analysis::use_analysis_scroll_style(box);
        // Read after the style change, because the gutter depends on the scroll spacing that the
        // style sets.
        const float gutter = gui::scroll_bar_gutter(box.style().spacing.scroll);
        // The scroll bar's gutter is taken off before measuring: text wrapped at the full width
        // could need fewer lines than it does beside the bar, and the height would come out too
        // small.
        const float wrap_width = std::max(box.available_width() - gutter, 1.0F);
        gui::ScrollAreaOptions options;
        options.id = gui::Id::from_text("rtsp-msg-raw");
        // The smaller of the pane height and the space inside the box, whose margins have already
        // been taken off, and never less than 1.
        options.max_height = std::max(std::min(pane_height, box.available_size().y), 1.0F);
        options.min_height = 0.0F;
        // Measured with the same font and wrap mode as the label drawn inside; a change to one
        // must be made to the other.
        options.content_height =
            box.ctx().layout(raw, kRowFont, gui::TextWrap::Wrap, wrap_width).size.y;
        (void)gui::show_scroll_area(box, options, [&](gui::Ui& content, gui::Rect) {
            (void)content.label_styled(raw, kRowFont, tokens.text, gui::TextWrap::Wrap);
        });
        box.set_style(saved);
    });
}

}  // namespace ondrel::wire
