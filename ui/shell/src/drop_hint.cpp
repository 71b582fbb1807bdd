#include "drop_hint.hpp"

#include <array>
#include <vector>

#include "ondrel/ecomp/drop_overlay.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/text/utf8.hpp"

namespace ondrel::shell {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
// Longer than this after its last dot, a name's end is part of its stem.
constexpr std::size_t kMaxExtension = 12;
// The card keeps this far inside the overlay's edges, clear of its outline.
constexpr float kCardMargin = 16.0F;

// Where the extension begins ("cam.pcapng": at the dot); the name's end when
// it has none. A leading dot (".profile") starts no extension.
std::size_t extension_start(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 > kMaxExtension) {
        return name.size();
    }
    return dot;
}

// The byte offset of each character of `text`, and its end.
std::vector<std::size_t> char_starts(std::string_view text) {
    std::vector<std::size_t> out;
    for (std::size_t at = 0; at < text.size();) {
        out.push_back(at);
        at += std::max<std::size_t>(text::decode_char(text, at).length, 1);
    }
    out.push_back(text.size());
    return out;
}

}  // namespace

std::string cut_file_name(std::string_view name, std::size_t keep) {
    const std::string_view stem = name.substr(0, extension_start(name));
    const std::vector<std::size_t> at = char_starts(stem);
    const std::size_t chars = at.size() - 1;
    if (keep >= chars) return std::string(name);
    const std::size_t head = (keep + 1) / 2;
    const std::size_t tail = keep - head;
    std::string out(stem.substr(0, at[head]));
    out += kEllipsis;
    out += stem.substr(at[chars - tail]);
    out += name.substr(stem.size());
    return out;
}

std::string fitting_file_name(std::string_view name,
                              const std::function<bool(std::string_view)>& fits) {
    if (fits(name)) return std::string(name);
    // The most characters of the stem that still fit: a wider name never
    // fits where a narrower one does not.
    std::size_t low = 0;
    std::size_t high = char_starts(name.substr(0, extension_start(name))).size() - 1;
    while (low + 1 < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (fits(cut_file_name(name, mid))) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return cut_file_name(name, low);
}

std::string drop_overlay_hint(gui::Context& ctx, const ecomp::CatalogRef& catalog,
                              std::string_view name, float width) {
    const auto hint = [&](std::string_view file) {
        const std::array<ecomp::TemplateArg, 1> args{{{"file", file}}};
        return catalog.format(i18n::keys::drop_overlay, args);
    };
    const float room = width - 2.0F * kCardMargin;
    const std::string shown = fitting_file_name(name, [&](std::string_view file) {
        return ecomp::drop_overlay_card_size(ctx, hint(file)).x <= room;
    });
    return hint(shown);
}

}  // namespace ondrel::shell
