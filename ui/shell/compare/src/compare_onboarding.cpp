/*
 * Draws the guide shown in the dialog while there is no comparison: a headline and an intro, two
 * numbered step cards side by side and, without a loaded session, buttons to open a capture or
 * load the sample. show_compare_onboarding lays out the box and calls the other two functions in
 * that order. Widths come from compare_layout, and the row gaps and button width here have to
 * agree with it. A click only appends an action to the caller's list.
 */
#include "compare_box.hpp"
#include "compare_layout.hpp"
#include "compare_views.hpp"
#include "compare_widgets.hpp"
#include "ondrel/ecomp/badge.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/layout.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::compare {

namespace keys = i18n::keys;
namespace act = application::actions;

namespace {

// The card's 64 of content and its margins of 10 above and below.
constexpr float kStepHeight = 84.0F;
// Two of these and the row's gap of 10 make the 354 that compare_buttons_lead centres; change them
// together.
constexpr float kButtonWidth = 172.0F;
constexpr float kButtonRowHeight = 24.0F;  // Small buttons
constexpr float kStepTitleRowHeight = 20.0F;

const gui::FontId kHeadlineFont{14.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kIntroFont{12.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kStepTitleFont{12.0F, gui::FontFamily::Proportional, {}};
const gui::FontId kStepTextFont{11.0F, gui::FontFamily::Proportional, {}};

// The content is the step's width less the side margins of 12 each. The narrowest step
// compare_step_widths gives is 225, which leaves 201, so the floor of 160 is not reached from
// there.
void show_step(gui::Ui& ui, float width, std::string_view number, std::string_view title,
               std::string_view text) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    show_area(ui, {width, kStepHeight}, [&](gui::Ui& area) {
        const ecomp::BoxLook look{tokens.surface_raised, tokens.border, 8,
                                  gui::Margin{12.0F, 12.0F, 10.0F, 10.0F}};
        (void)ecomp::show_box(
            area, look,
            ecomp::box_size_around(gui::Vec2{std::max(width - 24.0F, 160.0F), 64.0F}, look.margin),
            [&](gui::Ui& body) {
                // The title row's 20 and the gap of 4 leave 40 of the 64 points for the text
                // below, which wraps instead of being elided.
                body.set_item_spacing({body.item_spacing().x, 4.0F});
                show_row(body, body.item_spacing().x, kStepTitleRowHeight, [&](gui::Ui& row) {
                    (void)ecomp::show_badge(row, {number, ecomp::Tone::Accent});
                    (void)row.label_styled(title, kStepTitleFont, tokens.text,
                                           gui::TextWrap::Elide);
                });
                (void)body.label_styled(text, kStepTextFont, tokens.text_muted,
                                        gui::TextWrap::Wrap);
            });
    });
}

bool guide_button(gui::Ui& ui, std::string_view label, ecomp::IconId icon,
                  ecomp::ButtonVariant variant) {
    ecomp::ButtonOptions options;
    options.label = label;
    options.min_width = kButtonWidth;
    options.leading_icon = icon;
    options.variant = variant;
    options.size = ecomp::ControlSize::Small;
    return ecomp::show_button(ui, options).clicked;
}

}  // namespace

void show_compare_steps(gui::Ui& ui) {
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const StepWidths widths = compare_step_widths(ui.available_width());
    // The gap has to be the 10 that compare_step_widths took off: 460 wide gives 225 + 10 + 225.
    show_row(ui, 10.0F, kStepHeight, [&](gui::Ui& row) {
        show_step(row, widths.first, "01", catalog.lookup(keys::cmp_step1_title),
                  catalog.lookup(keys::cmp_step1_desc));
        show_step(row, widths.second, "02", catalog.lookup(keys::cmp_step2_title),
                  catalog.lookup(keys::cmp_step2_desc));
    });
}

void show_compare_onboarding_buttons(gui::Ui& ui, std::vector<Action>& actions) {
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const float lead = compare_buttons_lead(ui.available_width());
    show_row(ui, 10.0F, kButtonRowHeight, [&](gui::Ui& row) {
        // Centres the pair by hand with space before the first button: 780 wide gives (780 - 354)
        // / 2 = 213. At 354 or less the lead is 0.
        row.add_space(lead);
        if (guide_button(row, catalog.lookup(keys::bar_open), 51, ecomp::ButtonVariant::Primary)) {
            actions.emplace_back(act::OpenCaptureDialog{});
        }
        if (guide_button(row, catalog.lookup(keys::menu_load_sample), 177,
                         ecomp::ButtonVariant::Ghost)) {
            actions.emplace_back(act::LoadExampleTrace{});
        }
    });
}

void show_compare_onboarding(gui::Ui& ui, bool session_loaded, std::vector<Action>& actions) {
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::resolve_for_ui(ui);
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const ecomp::BoxLook look{tokens.surface, tokens.border, 10,
                              gui::Margin{20.0F, 20.0F, 18.0F, 18.0F}};
    (void)ecomp::show_box(ui, look, {}, [&](gui::Ui& body) {
        body.set_item_spacing({body.item_spacing().x, 12.0F});
        gui::UiBuilder column;
        // Only the headline and the intro are centred, so they get a column of their own.
        column.layout = gui::Layout::top_down(gui::Align::Center);
        (void)body.child(std::move(column), [&](gui::Ui& c) {
            (void)c.label_styled(catalog.lookup(keys::cmp_empty_headline), kHeadlineFont,
                                 tokens.text, gui::TextWrap::Wrap);
            (void)c.label_styled(catalog.lookup(keys::exp_no_baseline), kIntroFont,
                                 tokens.text_muted, gui::TextWrap::Wrap);
        });
        show_compare_steps(body);
        // With a session loaded the footer's pin button is enabled and is the way on, so these are
        // left out.
        if (!session_loaded) show_compare_onboarding_buttons(body, actions);
    });
}

}  // namespace ondrel::compare
