#pragma once

#include "ondrel/ecomp/section.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::analysis {

// The kit's card heading in its normal form, with the title cut with "…" to
// the room the icon and the trailing items leave on its row (the whole title
// shows on hover). Translated titles run far longer than the English ones,
// and a title on one line would otherwise run under the trailing items or
// past the card.
gui::Response show_fitted_section(gui::Ui& ui, ecomp::SectionOptions options);
gui::Response show_fitted_section(gui::Ui& ui, ecomp::SectionOptions options,
                                  gui::FunctionRef<void(gui::Ui&)> trailing);

}  // namespace ondrel::analysis
