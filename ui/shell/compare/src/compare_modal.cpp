/*
 * Runs one pass of the A/B dialog. show_compare_modal works out whether a session is loaded, then
 * hands the dialog one callback for the body and one for the footer. The body shows the comparison
 * when the snapshot has both a baseline and a comparison, and the guide otherwise; its buttons
 * append to the action list directly. The footer only notes its clicks in FooterClicks, which are
 * turned into actions once the dialog has returned.
 */
#include "ondrel/compare/compare_modal.hpp"

#include <variant>

#include "compare_texts.hpp"
#include "compare_views.hpp"
#include "compare_widgets.hpp"
#include "kpi_cards.hpp"
#include "ondrel/ecomp/button.hpp"
#include "ondrel/ecomp/dialog.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::compare {

namespace keys = i18n::keys;
namespace act = application::actions;
using application::ActiveModal;

namespace {

constexpr float kSectionGap = 10.0F;
constexpr float kFooterGap = 6.0F;
constexpr float kFooterHeight = 24.0F;  // a Small button

// A button that is off is drawn inside a disabled child ui, and the result is false whatever the
// button reports, so callers need no check of their own.
bool footer_button(gui::Ui& ui, std::string_view label, ecomp::IconId icon,
                   ecomp::ButtonVariant variant, bool enabled = true) {
    ecomp::ButtonOptions options;
    options.label = label;
    options.leading_icon = icon;
    options.variant = variant;
    options.size = ecomp::ControlSize::Small;
    if (enabled) return ecomp::show_button(ui, options).clicked;
    gui::UiBuilder builder;
    builder.disabled = true;
    (void)ui.child(std::move(builder),
                   [&](gui::Ui& off) { (void)ecomp::show_button(off, options); });
    return false;
}

}  // namespace

void show_compare_footer(gui::Ui& ui, const AppSnapshot& snapshot, bool session_loaded,
                         FooterClicks& clicks) {
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    show_split_row(
        ui, kFooterHeight, kFooterGap,
        [&](gui::Ui& left) {
            left.set_item_spacing({kFooterGap, left.item_spacing().y});
            clicks.pin = footer_button(left, catalog.lookup(keys::ov_pin_a), 47,
                                       ecomp::ButtonVariant::Secondary, session_loaded);
            if (snapshot.baseline != nullptr) {
                clicks.clear = footer_button(left, catalog.lookup(keys::exp_clear_a), 81,
                                             ecomp::ButtonVariant::Ghost);
            }
        },
        [&](gui::Ui& right) {
            clicks.close = footer_button(right, catalog.lookup(keys::cmp_close), ecomp::ICON_NONE,
                                         ecomp::ButtonVariant::Primary);
            if (snapshot.comparison != nullptr &&
                footer_button(right, catalog.lookup(keys::cmp_copy_diff), 79,
                              ecomp::ButtonVariant::Ghost)) {
                // Built only in the pass that asks for it.
                clicks.copy = format_compare_markdown(catalog, *snapshot.comparison);
            }
        });
}

void show_compare_body(gui::Ui& ui, const AppSnapshot& snapshot, bool session_loaded,
                       std::vector<Action>& actions) {
    gui::UiBuilder builder;
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    (void)ui.child(std::move(builder), [&](gui::Ui& body) {
        body.set_item_spacing({ui.item_spacing().x, kSectionGap});
        show_compare_header(body, snapshot, session_loaded, actions);
        // A pinned baseline alone is not enough: without a comparison there is nothing to put in
        // the summary and the table, so the guide stays.
        if (snapshot.baseline != nullptr && snapshot.comparison != nullptr) {
            show_compare_summary(body, *snapshot.comparison);
            show_compare_kpi_cards(body, *snapshot.baseline, snapshot.session);
            show_compare_table(body, *snapshot.comparison);
        } else {
            show_compare_onboarding(body, session_loaded, actions);
        }
    });
}

void show_compare_modal(gui::Ui& root, const AppSnapshot& snapshot, application::ViewState& draft,
                        std::vector<Action>& actions) {
    gui::Context& ctx = root.ctx();
    const ecomp::CatalogRef catalog = i18n::product_catalog(ctx);
    // Loaded means any source other than Empty; this one flag governs the header's active card,
    // the swap and pin buttons and the guide's own buttons.
    const bool session_loaded = !snapshot.session.source.is<model::ProbeSource::Empty>();

    ecomp::DialogOptions options;
    options.id_salt = gui::Id::from_text("ondrel-compare");
    options.title = catalog.lookup(keys::exp_compare_title);
    options.subtitle = catalog.lookup(keys::cmp_subtitle);
    options.close_label = "Close";
    options.width = 820.0F;

    // Filled by the footer through a reference and read after show_dialog, so it has to be
    // declared out here, not in the lambda.
    FooterClicks clicks;
    const auto body = [&](gui::Ui& ui) {
        show_compare_body(ui, snapshot, session_loaded, actions);
    };
    const auto footer = [&](gui::Ui& ui) {
        show_compare_footer(ui, snapshot, session_loaded, clicks);
    };
    const ecomp::DialogResponse response =
        ecomp::show_dialog(ctx, options, body, gui::FunctionRef<void(gui::Ui&)>(footer));

    if (clicks.pin) actions.emplace_back(act::PinBaseline{});
    if (clicks.clear) actions.emplace_back(act::ClearBaseline{});
    // Holds text only in the pass with the click on copy; it is moved out, as clicks ends with
    // this pass.
    if (clicks.copy) {
        actions.emplace_back(act::CopyText{std::string(catalog.lookup(keys::cmp_copy_diff)),
                                           std::move(*clicks.copy)});
    }
    // Closing is a change to the draft, not an action; actions queued in the same pass stay in the
    // list. Pin, clear and copy do not touch the modal here.
    if (response.dismissed || clicks.close) draft.active_modal = ActiveModal::None;
}

}  // namespace ondrel::compare
