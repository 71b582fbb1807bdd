#pragma once

// The dialog's texts as the tests read them (tests/data/compare_texts.txt),
// with German names for the table's labels.
#include <span>

#include "ondrel/ecomp/catalog.hpp"

namespace ondrel::compare::testing {

std::span<const ecomp::CatalogEntry> compare_texts_entries();
std::span<const ecomp::CatalogTranslation> compare_texts_translations();

inline ecomp::CatalogRef test_texts(ecomp::LanguageId language = ecomp::LanguageId::English) {
    return {compare_texts_entries(), compare_texts_translations(), language};
}

}  // namespace ondrel::compare::testing
