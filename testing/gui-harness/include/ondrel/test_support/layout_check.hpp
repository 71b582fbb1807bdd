#pragma once

// Reads one frame's shapes and lists the texts that leave their box: cut by
// their clip or lying wholly outside it, running past the card, button or
// field they start in, or lying over another text. A longer translation or a
// narrower window shows up here as a readable line, e.g.
//   "text 'Sprache' (12.0,30.0)-(140.0,44.0) runs past rect (10.0,28.0)-(120.0,46.0) by 20.0".
// A frame that shows no text, or not the texts the screen is known by, is
// reported too: it proves nothing about the screen under test.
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
    Clip,     // the text, or the rect it starts in, is cut by its clip, or
              // the text lies wholly outside it
    Box,      // the text runs past the innermost rect it starts in, or that
              // rect past the rect around it
    Intrude,  // the text runs into a rect beside it (a button, a badge)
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
    // Texts the screen under test shows, in its language (a dialog's title,
    // the words around a file name): each must be drawn within a text of the
    // region that shows at least in part, or the frame is not that screen.
    std::vector<std::string> expect;
};

namespace layout_detail {

struct PlacedText {
    std::string_view text;
    Rect rect;
    Rect clip;
    Rect shown;             // the part inside the clip, which the box rules judge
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

// A text of the layer as the eye would read it; none for a faded-out or
// blank one.
inline std::optional<PlacedText> placed_text(const ShapeLog& log, const LayerShapes& layer,
                                             std::size_t i) {
    const auto* t = std::get_if<TextShape>(&layer.shapes[i].shape);
    if (t == nullptr || t->color.a == 0 || t->width <= 0.0F) return std::nullopt;
    const std::string_view text = log.text(t->text);
    if (blank(text)) return std::nullopt;
    const Rect rect = Rect::from_min_size(t->pos, {t->width, t->font_size});
    const Rect& clip = layer.shapes[i].clip;
    return PlacedText{text, rect, clip, rect.intersect(clip), i};
}

// The texts of a layer that show at least in part.
inline std::vector<PlacedText> visible_texts(const ShapeLog& log, const LayerShapes& layer) {
    std::vector<PlacedText> out;
    for (std::size_t i = 0; i < layer.shapes.size(); ++i) {
        const auto t = placed_text(log, layer, i);
        if (t && t->shown.is_positive()) out.push_back(*t);
    }
    return out;
}

// Texts of a layer that its clip hides wholly: pushed sideways out of their
// card or panel. Rows scrolled out above or below count only when vertical
// cuts are asked for.
inline std::vector<PlacedText> clipped_away(const ShapeLog& log, const LayerShapes& layer,
                                            bool vertical) {
    std::vector<PlacedText> out;
    for (std::size_t i = 0; i < layer.shapes.size(); ++i) {
        const auto t = placed_text(log, layer, i);
        if (!t || t->shown.is_positive()) continue;
        const bool beside = t->rect.max.x <= t->clip.min.x || t->rect.min.x >= t->clip.max.x;
        const bool level = t->rect.min.y < t->clip.max.y && t->rect.max.y > t->clip.min.y;
        if ((beside && level) || vertical) out.push_back(*t);
    }
    return out;
}

// Where a text begins to show: the left edge, the middle of its shown rows.
inline Vec2 start_of(const PlacedText& t) {
    return {t.shown.min.x + 0.5F, t.shown.center().y};
}

struct PlacedBox {
    Rect rect;
    Rect clip;
    Rect shown;             // the part inside its clip
    std::size_t index = 0;  // in the layer's shapes
};

// The smallest painted rect before `before` in the layer that shows at
// `point` (a card scrolled out under it is not a box) and is larger than
// `inside`.
inline std::optional<PlacedBox> innermost(const LayerShapes& layer, Vec2 point, std::size_t before,
                                          float inside = 0.0F) {
    std::optional<PlacedBox> best;
    for (std::size_t i = 0; i < before; ++i) {
        const auto* r = std::get_if<RectShape>(&layer.shapes[i].shape);
        if (r == nullptr || !visible(*r)) continue;
        const Rect shown = r->rect.intersect(layer.shapes[i].clip);
        if (!shown.contains(point)) continue;
        const float area = r->rect.width() * r->rect.height();
        if (area <= inside) continue;
        if (!best || area < best->rect.width() * best->rect.height()) {
            best = PlacedBox{r->rect, layer.shapes[i].clip, shown, i};
        }
    }
    return best;
}

// The text's card, button or field: the innermost rect at its start.
inline std::optional<PlacedBox> box_of(const LayerShapes& layer, const PlacedText& t) {
    return innermost(layer, start_of(t), t.index);
}

// The rect around a text's box (a button's dialog or card), found at the
// box's own start.
inline std::optional<PlacedBox> container_of(const LayerShapes& layer, const PlacedBox& box) {
    return innermost(layer, {box.shown.min.x + 0.5F, box.shown.center().y}, box.index,
                     box.rect.width() * box.rect.height());
}

// A painted rect of the layer, not holding the text's start, that the text
// runs into: a neighbouring button, badge or field. Rules and accent bars
// (under 3 points thick) are lines, not boxes.
inline std::optional<Rect> intruded(const LayerShapes& layer, const PlacedText& t, float tol) {
    const Vec2 start = start_of(t);
    const Rect core = t.shown.shrink(tol);
    if (!core.is_positive()) return std::nullopt;
    for (const auto& c : layer.shapes) {
        const auto* r = std::get_if<RectShape>(&c.shape);
        if (r == nullptr || !visible(*r) || r->rect.contains(start)) continue;
        if (r->rect.width() < 3.0F || r->rect.height() < 3.0F) continue;
        const Rect shown = r->rect.intersect(c.clip);
        const Rect both = core.intersect(shown);
        if (both.is_positive()) return r->rect;
    }
    return std::nullopt;
}

// A text drawn twice a point or two apart (a shadow, an emboss) overlaps only
// itself.
inline bool echo(const PlacedText& a, const PlacedText& b) {
    return a.text == b.text && std::abs(a.rect.min.x - b.rect.min.x) <= 3.0F &&
           std::abs(a.rect.min.y - b.rect.min.y) <= 3.0F;
}

}  // namespace layout_detail

// The first `chars` characters of UTF-8 text: what shows of a title cut with
// "…", to know a screen by.
[[nodiscard]] inline std::string_view text_start(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U) ++at;
    }
    return text.substr(0, at);
}

// One line per offence, in paint order; empty when the frame is clean.
[[nodiscard]] inline std::vector<std::string> layout_offences(const ShapeLog& log,
                                                              const LayoutCheck& check = {}) {
    using namespace layout_detail;
    const float tol = check.tolerance;
    std::vector<std::string> out;
    std::size_t shown = 0;
    std::vector<bool> found(check.expect.size(), false);
    for (const auto index : log.paint_order()) {
        const LayerShapes& layer = log.layers()[index];
        for (const PlacedText& t : clipped_away(log, layer, check.vertical_clip)) {
            if (!check.region.contains(t.rect.min) || allowed(check, t.text, LayoutRule::Clip)) {
                continue;
            }
            out.push_back(
                fmt::format("{} lies wholly outside its clip {}", text_text(t), rect_text(t.clip)));
        }
        const std::vector<PlacedText> texts = visible_texts(log, layer);
        std::vector<std::size_t> cut_boxes;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const PlacedText& t = texts[i];
            if (!check.region.contains(t.rect.min)) continue;
            ++shown;
            for (std::size_t e = 0; e < found.size(); ++e) {
                if (t.text.find(check.expect[e]) != std::string_view::npos) found[e] = true;
            }
            const float cut = overrun(t.rect, t.clip, check.vertical_clip);
            if (cut > tol && !allowed(check, t.text, LayoutRule::Clip)) {
                out.push_back(fmt::format("{} is cut by its clip {} by {:.1f}", text_text(t),
                                          rect_text(t.clip), cut));
            }
            const std::optional<PlacedBox> box = box_of(layer, t);
            const float past = box ? overrun(t.shown, box->rect) : 0.0F;
            if (past > tol && !allowed(check, t.text, LayoutRule::Box)) {
                out.push_back(fmt::format("{} runs past rect {} by {:.1f}", text_text(t),
                                          rect_text(box->rect), past));
            }
            // A button cut by the clip of the card it sits in, once per button.
            const float box_cut = box ? overrun(box->rect, box->clip, check.vertical_clip) : 0.0F;
            if (box_cut > tol && !allowed(check, t.text, LayoutRule::Clip) &&
                std::find(cut_boxes.begin(), cut_boxes.end(), box->index) == cut_boxes.end()) {
                cut_boxes.push_back(box->index);
                out.push_back(fmt::format("{} sits in rect {} cut by its clip {} by {:.1f}",
                                          text_text(t), rect_text(box->rect), rect_text(box->clip),
                                          box_cut));
            }
            // A button pushed out of its dialog or card carries its text along;
            // a card scrolled partly out of its panel is judged by what shows.
            const std::optional<PlacedBox> around = box ? container_of(layer, *box) : std::nullopt;
            const float out_by = around ? overrun(box->shown, around->rect) : 0.0F;
            if (out_by > tol && !allowed(check, t.text, LayoutRule::Box)) {
                out.push_back(fmt::format("{} sits in rect {} that runs past rect {} by {:.1f}",
                                          text_text(t), rect_text(box->rect),
                                          rect_text(around->rect), out_by));
            }
            if (const auto other = intruded(layer, t, tol);
                other && !allowed(check, t.text, LayoutRule::Intrude)) {
                out.push_back(fmt::format("{} runs into rect {}", text_text(t), rect_text(*other)));
            }
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const PlacedText& u = texts[j];
                const Rect both = t.shown.intersect(u.shown);
                if (both.width() <= tol || both.height() <= tol || echo(t, u)) continue;
                if (allowed(check, t.text, LayoutRule::Overlap) ||
                    allowed(check, u.text, LayoutRule::Overlap)) {
                    continue;
                }
                out.push_back(fmt::format("{} overlaps {}", text_text(t), text_text(u)));
            }
        }
    }
    if (shown == 0) {
        out.push_back(fmt::format("no text is drawn in {}", rect_text(check.region)));
    }
    for (std::size_t e = 0; e < found.size(); ++e) {
        if (!found[e]) out.push_back(fmt::format("text '{}' is not drawn", check.expect[e]));
    }
    return out;
}

}  // namespace ondrel::gui::testing
