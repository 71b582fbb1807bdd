#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/context.hpp"

namespace ondrel::shell {

// `name` with all but `keep` characters of its stem taken out of the middle
// and "…" in their place; the extension (a short last dot part) stays whole.
// The name itself when `keep` covers the stem.
[[nodiscard]] std::string cut_file_name(std::string_view name, std::size_t keep);

// The longest form of `name`, whole or cut in its middle, that `fits`; "…"
// and the extension when none does.
[[nodiscard]] std::string fitting_file_name(std::string_view name,
                                            const std::function<bool(std::string_view)>& fits);

// The drop overlay's hint naming the hovered file, its name cut so that the
// hint's card keeps inside an overlay `width` wide.
[[nodiscard]] std::string drop_overlay_hint(gui::Context& ctx, const ecomp::CatalogRef& catalog,
                                            std::string_view name, float width);

}  // namespace ondrel::shell
