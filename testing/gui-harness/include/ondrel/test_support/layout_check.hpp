#pragma once

// Reads one frame's shapes and lists the texts that leave their box: cut by
// their clip, running past the card, button or field they start in, or lying
// over another text. A longer translation or a narrower window shows up here
// as a readable line, e.g.
//   "text 'Sprache' (12.0,30.0)-(140.0,44.0) runs past rect (10.0,28.0)-(120.0,46.0) by 20.0".
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ondrel/gui/shape.hpp"

namespace ondrel::gui::testing {

enum class LayoutRule : std::uint8_t {
    Clip,     // the text is cut by the clip it is drawn under
    Box,      // the text runs past the innermost rect it starts in
    Overlap,  // two texts of one layer lie over each other
};

// Excuses one text from one rule where the layout means it (a label centred
// over an icon on purpose, say); `why` documents it at the call site.
struct LayoutAllowance {
    std::string text;
    LayoutRule rule = LayoutRule::Box;
    std::string_view why;
};

struct LayoutCheck {
    // Antialiasing and rounding of glyph advances: overruns up to this many
    // points are not offences.
    float tolerance = 1.0F;
    // Only texts starting in this rect are checked (one view of a window).
    Rect region = Rect::everything();
    // A scroll area cuts the rows at its top and bottom edges by design; set
    // to also report texts cut vertically by their clip.
    bool vertical_clip = false;
    std::vector<LayoutAllowance> allow;
};

namespace layout_detail {

struct PlacedText {
    std::string_view text;
    Rect rect;
    Rect clip;
    std::size_t index = 0;  // in the layer's shapes
};

inline std::string rect_text(const Rect& r) {
    return fmt::format("({:.1f},{:.1f})-({:.1f},{:.1f})", r.min.x, r.min.y, r.max.x, r.max.y);
}

inline std::string text_text(const PlacedText& t) {
    return fmt::format("text '{}' {}", t.text, rect_text(t.rect));
}

// How far `inner` reaches out of `outer` on its worst side (0 when inside).
inline float overrun(const Rect& inner, const Rect& outer, bool vertical = true) {
    float by = std::max({outer.min.x - inner.min.x, inner.max.x - outer.max.x, 0.0F});
    if (vertical) by = std::max({by, outer.min.y - inner.min.y, inner.max.y - outer.max.y});
    return by;
}

inline bool visible(const RectShape& r) {
    return r.rect.is_positive() && (r.fill.a > 0 || !r.stroke.is_empty());
}

inline bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\n") == std::string_view::npos;
}

inline bool allowed(const LayoutCheck& check, std::string_view text, LayoutRule rule) {
    return std::any_of(check.allow.begin(), check.allow.end(),
                       [&](const LayoutAllowance& a) { return a.rule == rule && a.text == text; });
}

// The texts of a layer that show at least in part; a row scrolled wholly out
// of its clip, a faded-out text and a blank one are not laid out for the eye.
inline std::vector<PlacedText> visible_texts(const ShapeLog& log, const LayerShapes& layer) {
    std::vector<PlacedText> out;
    for (std::size_t i = 0; i < layer.shapes.size(); ++i) {
        const auto* t = std::get_if<TextShape>(&layer.shapes[i].shape);
        if (t == nullptr || t->color.a == 0 || t->width <= 0.0F) continue;
        const std::string_view text = log.text(t->text);
        if (blank(text)) continue;
        const Rect rect = Rect::from_min_size(t->pos, {t->width, t->font_size});
        const Rect& clip = layer.shapes[i].clip;
        if (!rect.intersect(clip).is_positive()) continue;
        out.push_back({text, rect, clip, i});
    }
    return out;
}

// The smallest painted rect, before the text in its layer, that holds the
// text's start (left edge, middle of the row): its card, button or field.
inline std::optional<Rect> box_of(const LayerShapes& layer, const PlacedText& t) {
    const Vec2 start{t.rect.min.x + 0.5F, t.rect.center().y};
    std::optional<Rect> best;
    for (std::size_t i = 0; i < t.index; ++i) {
        const auto* r = std::get_if<RectShape>(&layer.shapes[i].shape);
        if (r == nullptr || !visible(*r) || !r->rect.contains(start)) continue;
        const float area = r->rect.width() * r->rect.height();
        if (!best || area < best->width() * best->height()) best = r->rect;
    }
    return best;
}

// A text drawn twice a point or two apart (a shadow, an emboss) overlaps only
// itself.
inline bool echo(const PlacedText& a, const PlacedText& b) {
    return a.text == b.text && std::abs(a.rect.min.x - b.rect.min.x) <= 3.0F &&
           std::abs(a.rect.min.y - b.rect.min.y) <= 3.0F;
}

}  // namespace layout_detail

// One line per offence, in paint order; empty when the frame is clean.
[[nodiscard]] inline std::vector<std::string> layout_offences(const ShapeLog& log,
                                                              const LayoutCheck& check = {}) {
    using namespace layout_detail;
    const float tol = check.tolerance;
    std::vector<std::string> out;
    for (const auto index : log.paint_order()) {
        const LayerShapes& layer = log.layers()[index];
        const std::vector<PlacedText> texts = visible_texts(log, layer);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const PlacedText& t = texts[i];
            if (!check.region.contains(t.rect.min)) continue;
            const float cut = overrun(t.rect, t.clip, check.vertical_clip);
            if (cut > tol && !allowed(check, t.text, LayoutRule::Clip)) {
                out.push_back(fmt::format("{} is cut by its clip {} by {:.1f}", text_text(t),
                                          rect_text(t.clip), cut));
            }
            const std::optional<Rect> box = box_of(layer, t);
            const float past = box ? overrun(t.rect, *box) : 0.0F;
            if (past > tol && !allowed(check, t.text, LayoutRule::Box)) {
                out.push_back(fmt::format("{} runs past rect {} by {:.1f}", text_text(t),
                                          rect_text(*box), past));
            }
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const PlacedText& u = texts[j];
                const Rect both = t.rect.intersect(t.clip).intersect(u.rect.intersect(u.clip));
                if (both.width() <= tol || both.height() <= tol || echo(t, u)) continue;
                if (allowed(check, t.text, LayoutRule::Overlap) ||
                    allowed(check, u.text, LayoutRule::Overlap)) {
                    continue;
                }
                out.push_back(fmt::format("{} overlaps {}", text_text(t), text_text(u)));
            }
        }
    }
    return out;
}

}  // namespace ondrel::gui::testing
