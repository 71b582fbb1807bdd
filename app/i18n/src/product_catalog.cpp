/*
 * Both functions hand out the same two tables; product_catalog also reads the context's active
 * language on every call.
 */
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::i18n {

ecomp::CatalogRef product_catalog(const gui::Context& ctx) {
    return {product_catalog_entries(), product_catalog_translations(), ecomp::active_language(ctx)};
}

ecomp::CatalogTables product_catalog_tables() {
    return {product_catalog_entries(), product_catalog_translations()};
}

}  // namespace ondrel::i18n
