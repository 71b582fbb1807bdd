#pragma once

// The parts of the GOP & Codec tab, each drawing into the region it is given.

#include <cstdint>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::gop {

// The chart card's body: heading with the extract button, legend, chart of
// the draft's window (a click selects a frame) and, from 25 access units on,
// the zoom row.
void show_gop_header(gui::Ui& ui, const ecomp::CatalogRef& texts,
                     const model::StreamSession& session, float chart_height,
                     application::ViewState& draft, std::vector<application::Action>& actions);
// Asks for the Annex B export; disabled while the session has no Annex B bytes.
void show_extract_annexb_button(gui::Ui& ui, const ecomp::CatalogRef& texts,
                                const model::StreamSession& session,
                                std::vector<application::Action>& actions);
void show_gop_legend(gui::Ui& ui, const ecomp::CatalogRef& texts);
// Window chips and Prev/Next over `n` access units, editing the draft's window.
void show_gop_zoom_bar(gui::Ui& ui, const ecomp::CatalogRef& texts, std::uint64_t n,
                       application::ViewState& draft);
void show_codec_spec_card(gui::Ui& ui, const ecomp::CatalogRef& texts,
                          const model::StreamSession& session);
void show_frame_inspector(gui::Ui& ui, const ecomp::CatalogRef& texts,
                          const model::StreamSession& session, const application::ViewState& draft);
void show_frame_badges(gui::Ui& ui, const ecomp::CatalogRef& texts,
                       const model::AccessUnitFrame& frame);

}  // namespace ondrel::gop
