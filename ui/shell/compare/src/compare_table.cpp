/*
 * Shows the comparison's rows in a table of five columns. Column titles, category and metric names
 * and the delta badge go through the catalog, while the two value columns print the row's own
 * strings. The table calls back with a row index, which draw_compare_row turns into cells; the
 * same row count sets both the body height and the number of rows.
 */
#include <array>

#include "compare_layout.hpp"
#include "compare_texts.hpp"
#include "compare_views.hpp"
#include "ondrel/i18n/keys.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::compare {

namespace keys = i18n::keys;

// Adds one cell per column, in the order of the column list in show_compare_table; a column moved
// or added there needs the same change here.
void draw_compare_row(ecomp::TableRow& row, const ecomp::CatalogRef& catalog,
                      const diagnosis::ComparisonRow& data) {
    row.muted_cell(localize_compare_category(catalog, data.category));
    row.text_cell(localize_compare_metric(catalog, data.metric));
    // Values are the engine's English texts, never translated.
    row.mono_cell(data.baseline);
    row.mono_cell(data.active);
    // The status yields a catalog key and a tone, not a text, so the word is looked up here.
    const StatusBadge badge = compare_status_badge(data.status);
    row.custom_cell(catalog.lookup(badge.key), badge.tone);
}

void show_compare_table(gui::Ui& ui, const diagnosis::BaselineComparison& comparison) {
    const ecomp::CatalogRef catalog = i18n::product_catalog(ui.ctx());
    const std::array<ecomp::ColumnSpec, 5> columns{{
        {catalog.lookup(keys::exp_col_category), ecomp::FixedWidth{92.0F}},
        {catalog.lookup(keys::exp_col_metric), ecomp::FixedWidth{154.0F}},
        {catalog.lookup(keys::exp_col_baseline_a), ecomp::FlexWidth{1.0F, 140.0F}},
        {catalog.lookup(keys::exp_col_active_b), ecomp::FlexWidth{1.0F, 140.0F}},
        {catalog.lookup(keys::exp_col_delta), ecomp::FixedWidth{100.0F}},
    }};
    ecomp::DataTableOptions options;
    options.id = gui::Id::from_text("rtsp-ab-modal-table");
    options.columns = columns;
    options.row_height = 22.0F;
    options.max_height = compare_table_body_height(comparison.rows.size());
    options.empty_title = "No records to display";
    options.empty_message = "Adjust your active filters or add an item to populate this table.";
    (void)ecomp::show_table_body_within(options, ui, comparison.rows.size(),
                                        [&](std::size_t i, ecomp::TableRow& row) {
                                            draw_compare_row(row, catalog, comparison.rows[i]);
                                        });
}

}  // namespace ondrel::compare
