/*
 * Draws a strip of tabs, either segmented or underlined, and handles selection by mouse and
 * keyboard. show_tabs lays out all labels first, since their widths decide the strip width and the
 * scaling, then goes through the tabs once to read input and paint each. Keyboard steps are
 * applied after that loop. The selection lives in the caller's options, which are changed in
 * place.
 */
#include "ondrel/ecomp/tabs.hpp"

#include <algorithm>
#include <limits>

#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/paint.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/widget_state.hpp"

namespace ondrel::ecomp {

namespace {

constexpr float kBadgeFontSize = 10.5F;
constexpr float kMinTabWidth = 52.0F;
constexpr float kDisabledTabOpacity = 0.45F;

struct LookSpacing {
    float inset = 0.0F;
    float gap = 0.0F;
};

LookSpacing look_spacing(TabsStyle style) {
    return style == TabsStyle::Segmented ? LookSpacing{2.0F, 2.0F} : LookSpacing{0.0F, 4.0F};
}

gui::Galley one_line(gui::Ui& ui, std::string_view text, float size) {
    return ui.ctx().layout(text, gui::FontId{size, gui::FontFamily::Proportional, {}},
                           gui::TextWrap::None, std::numeric_limits<float>::infinity());
}

// ICON_NONE and every id above it count as no icon.
bool has_icon(const TabItem& item) {
    return item.icon < ICON_NONE;
}

}  // namespace

TabMetrics tab_metrics(TabsStyle style, ControlSize size, bool comfortable) {
    // Auto is resolved before the switch, from the density of the theme, so the lookup below works
    // on a concrete size.
    if (size == ControlSize::Auto) size = comfortable ? ControlSize::Medium : ControlSize::Small;
    TabMetrics m;
    const bool segmented = style == TabsStyle::Segmented;
    switch (size) {
        case ControlSize::Small:
            m = segmented ? TabMetrics{24.0F, 12.0F, 0.0F} : TabMetrics{30.0F, 13.0F, 0.0F};
            break;
        case ControlSize::Large:
            m = segmented ? TabMetrics{34.0F, 13.5F, 0.0F} : TabMetrics{38.0F, 13.0F, 0.0F};
            break;
        case ControlSize::Auto:
        case ControlSize::Medium:
            m = segmented ? TabMetrics{28.0F, 13.0F, 0.0F} : TabMetrics{34.0F, 13.0F, 0.0F};
            break;
    }
    // Only the small segmented tabs, 24 high, get the smaller icon.
    m.icon_size = m.height <= 24.0F ? 13.5F : 15.0F;
    return m;
}

// The galleys made here are used both for measuring and for painting. The natural width adds 20
// for padding, the icon plus 5, the label, and the badge text plus 18. With a label of 40, an icon
// of 15 and badge text of 6 that is 20 + 20 + 40 + 24 = 104; a lone label of 20 gives 40 and is
// raised to 52.
TabLabelLayout collect_tab_labels(gui::Ui& ui, const TabItem& item, float font_size,
                                  float icon_size) {
    TabLabelLayout out;
    out.label = one_line(ui, item.label, font_size);
    if (item.badge) out.badge = one_line(ui, *item.badge, kBadgeFontSize);
    const float icon_slot = has_icon(item) ? icon_size + 5.0F : 0.0F;
    const float badge_slot = out.badge ? out.badge->size.x + 18.0F : 0.0F;
    out.natural_width = std::max(20.0F + icon_slot + out.label.size.x + badge_slot, kMinTabWidth);
    return out;
}

std::vector<TabLabelLayout> layout_tab_labels(gui::Ui& ui, std::span<const TabItem> items,
                                              float font_size, float icon_size) {
    std::vector<TabLabelLayout> out;
    out.reserve(items.size());
    for (const TabItem& item : items)
        out.push_back(collect_tab_labels(ui, item, font_size, icon_size));
    return out;
}

void paint_tab_text(gui::Painter& painter, const gui::Galley& text, gui::Color32 colour, float x,
                    float y) {
    painter.galley({x, y}, text, colour);
}

// The child has to be disabled before the interaction, so that the response is made in the
// disabled state.
gui::Response show_disabled_tab(gui::Ui& child, gui::Rect rect, gui::Id id) {
    child.disable();
    return child.interact(rect, id, gui::Sense::clickable());
}

gui::Response show_tabs(gui::Ui& ui, TabsOptions& options) {
    const ThemeTokens tokens = ThemeTokens::resolve_for_ui(ui);
    const std::size_t n = options.items.size();
    // Must come before the clamp below, where n - 1 would wrap around for an empty list.
    if (n == 0) return ui.allocate_exact_size({0.0F, 0.0F}, gui::Sense::hover());
    // Writes an out-of-range selection back as the last tab. As selected_before is read later,
    // this correction isn't reported as a change.
    options.selected = std::min(options.selected, n - 1);

    const TabMetrics m = tab_metrics(options.style, options.size, tokens.comfortable);
    const LookSpacing sp = look_spacing(options.style);
    const std::vector<TabLabelLayout> labels =
        layout_tab_labels(ui, options.items, m.font_size, m.icon_size);
    float natural_sum = 0.0F;
    for (const auto& l : labels) natural_sum += l.natural_width;
    const float gaps = sp.gap * static_cast<float>(n - 1);
    const float natural = natural_sum + gaps + 2.0F * sp.inset;
    const float available = ui.available_width();
    // Filling takes all the available width, at least 120. Otherwise the strip is as wide as its
    // tabs need, limited to the available width or 80, whichever is larger.
    const float strip_width =
        options.fill ? std::max(available, 120.0F) : std::min(natural, std::max(available, 80.0F));
    const gui::Id strip_id = ui.make_id(options.id);
    gui::Response result = ui.allocate_exact_size({strip_width, m.height}, gui::Sense::hover());
    const gui::Rect strip = result.rect;

    gui::Painter base = ui.painter();
    if (ui.is_rect_visible(strip)) {
        if (options.style == TabsStyle::Segmented) {
            base.rect(strip, gui::CornerRadius::same(6), tokens.surface,
                      gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside);
        } else {
            const float y = strip.max.y - 0.5F;
            base.hline(strip.min.x, strip.max.x, y, gui::Stroke{1.0F, tokens.border});
        }
    }

    // Gaps and insets keep their size and only the tabs shrink. Three underlined tabs of 100 with
    // two gaps of 4 need 308; in a strip of 200 the content is 192 and the scale 0.64, so each tab
    // is 64 wide and 3 * 64 + 8 = 200.
    const float content = std::max(strip_width - 2.0F * sp.inset - gaps, 1.0F);
    const bool fits = natural <= strip_width && !options.fill;
    const float scale = fits ? 1.0F : content / std::max(natural_sum, 1.0F);

    std::vector<gui::Id> ids(n);
    // Ids come from the position in the list, so focus stays with the position if the items are
    // reordered.
    for (std::size_t i = 0; i < n; ++i) ids[i] = strip_id.with(static_cast<std::uint64_t>(i));

    const std::size_t selected_before = options.selected;
    std::optional<std::size_t> focused_tab;
    std::optional<std::size_t> clicked_tab;
    float x = strip.min.x + sp.inset;
    for (std::size_t i = 0; i < n; ++i) {
        const TabItem& item = options.items[i];
        const TabLabelLayout& lay = labels[i];
        // When filling, all tabs get equal widths whatever their labels; otherwise they keep their
        // proportions.
        const float w = options.fill ? content / static_cast<float>(n) : lay.natural_width * scale;
        const gui::Rect tab{{x, strip.min.y + sp.inset}, {x + w, strip.max.y - sp.inset}};
        x += w + sp.gap;

        const bool enabled = ui.is_enabled() && item.enabled;
        gui::Response r;
        if (enabled) {
            r = ui.interact(tab, ids[i], gui::Sense::clickable());
        } else {
            gui::UiBuilder b;
            b.max_rect = tab;
            gui::Ui child = ui.new_child(std::move(b));
            r = show_disabled_tab(child, tab, ids[i]);
        }
        // Holds the state before this tab's click is handled, and that is what gets recorded. The
        // selection is read again after the click, so a clicked tab is already painted as
        // selected, while tabs painted earlier in the loop keep their look until the next pass.
        const bool is_selected = i == options.selected;
        ui.record(gui::widget_info(r.id, gui::Role::Tab, item.label, enabled, tab), is_selected);
        if (r.has_focus) focused_tab = i;
        if (enabled && r.clicked) {
            ui.ctx().request_focus(ids[i]);
            options.selected = i;
            clicked_tab = i;
            consume_activation_on_click(ui, r);
        }
        const bool selected = i == options.selected;
        const bool hovered = enabled && r.hovered;

        // Text and fills are clipped to the tab, so a label that is too long for a shrunken tab is
        // cut at its edge. The underline and the focus ring use the unclipped painter.
        gui::Painter p = base.with_clip_rect(base.clip_rect().intersect(tab));
        gui::Painter unclipped = base;
        // Fades a tab that is disabled on its own; this fade isn't added when the whole Ui is
        // disabled.
        if (ui.is_enabled() && !item.enabled) p.set_opacity(kDisabledTabOpacity);
        gui::Color32 text_colour = tokens.text_muted;
        const gui::Color32 hover_text = mix_color(tokens.text_muted, tokens.text, 0.72F);
        if (options.style == TabsStyle::Segmented) {
            if (selected) {
                p.rect(tab, gui::CornerRadius::same(4), tokens.surface_raised,
                       gui::Stroke{1.0F, tokens.border}, gui::StrokeKind::Inside);
                text_colour = tokens.text;
            } else if (hovered) {
                p.rect_filled(tab, gui::CornerRadius::same(4),
                              tokens.accent_subtle.gamma_multiply(0.45F));
                text_colour = hover_text;
            }
        } else {
            if (selected) {
                unclipped.rect_filled(gui::Rect{{tab.min.x + 6.0F, strip.max.y - 2.0F},
                                                {tab.max.x - 6.0F, strip.max.y}},
                                      gui::CornerRadius::same(1), tokens.accent);
                text_colour = tokens.text;
            } else if (hovered) {
                p.rect_filled(gui::Rect{{tab.min.x + 2.0F, tab.min.y + 3.0F},
                                        {tab.max.x - 2.0F, tab.max.y - 4.0F}},
                              gui::CornerRadius::same(6),
                              tokens.accent_subtle.gamma_multiply(0.55F));
                text_colour = hover_text;
            }
        }

        const float icon_slot = has_icon(item) ? m.icon_size + 5.0F : 0.0F;
        const float badge_w = lay.badge ? std::max(lay.badge->size.x + 10.0F, 18.0F) : 0.0F;
        const float group = icon_slot + lay.label.size.x + (lay.badge ? badge_w + 6.0F : 0.0F);
        // Centres icon, label and badge as one group, but never starts it closer than 8 to the
        // left edge, so when space is short the start of the label stays in view.
        float cx = std::max(tab.min.x + 8.0F, tab.center().x - group / 2.0F);
        const float cy = tab.center().y;
        if (has_icon(item)) {
            const gui::Rect icon_rect =
                gui::Rect::from_min_size({cx, cy - m.icon_size / 2.0F}, {m.icon_size, m.icon_size});
            (void)paint_icon(item.icon, p, icon_rect,
                             selected ? tokens.accent_strong : text_colour);
            cx += m.icon_size + 5.0F;
        }
        paint_tab_text(p, lay.label, text_colour, cx, cy - lay.label.size.y / 2.0F);
        if (lay.badge) {
            const float left = cx + lay.label.size.x + 6.0F;
            const gui::Rect pill{{left, cy - 8.0F}, {left + badge_w, cy + 8.0F}};
            // The badge is dropped whole rather than cut if it would come within 4 of the right
            // edge.
            if (pill.max.x <= tab.max.x - 4.0F) {
                p.rect_filled(pill, gui::CornerRadius::same(8),
                              selected ? tokens.accent_subtle : tokens.background);
                paint_tab_text(p, *lay.badge, selected ? tokens.accent_strong : tokens.text_muted,
                               pill.center().x - lay.badge->size.x / 2.0F,
                               pill.center().y - lay.badge->size.y / 2.0F);
            }
        }
        if (r.has_focus) {
            unclipped.rect_stroke(tab.shrink(1.0F), gui::CornerRadius::same(5),
                                  gui::Stroke{1.5F, tokens.accent}, gui::StrokeKind::Inside);
        }
        result = result.merged(r);
    }

    // A click takes precedence over focus, because another tab may still have reported focus
    // earlier in the same pass.
    const std::optional<std::size_t> current = clicked_tab ? clicked_tab : focused_tab;
    if (current) {
        // Keyboard steps choose from enabled tabs only, and the list stays empty when the Ui
        // itself is disabled.
        std::vector<std::size_t> enabled_tabs;
        for (std::size_t i = 0; i < n; ++i) {
            if (ui.is_enabled() && options.items[i].enabled) enabled_tabs.push_back(i);
        }
        if (const auto next = step_tab_selection(ui.ctx(), enabled_tabs, *current)) {
            focus_tab(ui.ctx(), ids, *next);
            options.selected = *next;
        }
    }
    // Merging the tab responses could carry over a changed flag, so it is cleared and set again
    // only if the selection really differs.
    result.changed = false;
    if (options.selected != selected_before) result.mark_changed();
    return result;
}

}  // namespace ondrel::ecomp
