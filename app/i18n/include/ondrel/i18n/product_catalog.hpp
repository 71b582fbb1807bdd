#pragma once

// The product's texts in every interface language, with one constant per key
// (ondrel::i18n::keys, from the catalog data).

#include <span>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/i18n/keys.hpp"

namespace ondrel::i18n {

// The tables, English first.
[[nodiscard]] std::span<const ecomp::CatalogEntry> product_catalog_entries();
[[nodiscard]] std::span<const ecomp::CatalogTranslation> product_catalog_translations();

// The product's texts in the context's active language.
[[nodiscard]] ecomp::CatalogRef product_catalog(const gui::Context& ctx);

// The same tables as the kit's font loader takes them.
[[nodiscard]] ecomp::CatalogTables product_catalog_tables();

}  // namespace ondrel::i18n
