#pragma once

// The texts the dialog's tests read: the product's catalog, and a small one
// (tests/data/compare_texts.txt) whose German names for the table's labels
// differ from the product's, so that a lookup is seen taking the given
// catalog's text.
#include <span>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::compare::testing {

std::span<const ecomp::CatalogEntry> compare_texts_entries();
std::span<const ecomp::CatalogTranslation> compare_texts_translations();

inline ecomp::CatalogRef catalog_texts(ecomp::LanguageId language = ecomp::LanguageId::English) {
    return {i18n::product_catalog_entries(), i18n::product_catalog_translations(), language};
}

inline ecomp::CatalogRef label_texts(ecomp::LanguageId language = ecomp::LanguageId::English) {
    return {compare_texts_entries(), compare_texts_translations(), language};
}

}  // namespace ondrel::compare::testing
