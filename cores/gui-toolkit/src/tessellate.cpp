/*
 * Converts recorded shapes into ImGui draw lists and fills in the draw data for the renderer.
 * build_draw_data() walks the layers in paint order, takes a pooled list for each, tracks clip
 * changes and has emit() write the geometry, with the helpers above it building rounded and convex
 * outlines. The log's finish_pass() must have run first, and an ImGui context must be current. The
 * draw data points into lists owned by the state, so it holds until the next call resets them.
 */
#include "tessellate.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <imgui_internal.h>

#include "ondrel/gui/imgui_scope.hpp"

namespace ondrel::gui {

namespace {

constexpr float pi = 3.14159265358979F;

// Floats, because half a stroke width or a shadow step can add a fraction to the whole-number
// radii of CornerRadius.
struct Radii {
    float nw, ne, sw, se;
};

// Expects a rectangle that has already grown by grow, and adds the same amount to each radius so
// the corners stay concentric. Radii stop at half the shorter side: a radius of 8 on a 20 by 10
// rectangle becomes 5.
Radii radii_for(const Rect& r, CornerRadius c, float grow) {
    // The floor at zero keeps the clamp bounds in order when a rectangle has negative size;
    // std::clamp requires that.
    const float limit = std::max(0.0F, std::min(r.width(), r.height()) * 0.5F);
    auto fit = [&](std::uint8_t v) {
        return std::clamp(static_cast<float>(v) + grow, 0.0F, limit);
    };
    return {fit(c.nw), fit(c.ne), fit(c.sw), fit(c.se)};
}

// Leaves an unfinished path in the list; the caller must follow with a fill or stroke, which
// clears it. Corners run clockwise on screen from the top left, as the convex fill needs. With y
// pointing down, pi faces left and 1.5 pi faces up.
void path_rounded_rect(ImDrawList* dl, const Rect& r, const Radii& radii) {
    auto corner = [dl](ImVec2 center, float radius, float a_min, float a_max, ImVec2 point) {
        if (radius <= 0.0F) {
            dl->PathLineTo(point);
        } else {
            dl->PathArcTo(center, radius, a_min, a_max);
        }
    };
    corner({r.min.x + radii.nw, r.min.y + radii.nw}, radii.nw, pi, 1.5F * pi, to_imgui(r.min));
    corner({r.max.x - radii.ne, r.min.y + radii.ne}, radii.ne, 1.5F * pi, 2.0F * pi,
           {r.max.x, r.min.y});
    corner({r.max.x - radii.se, r.max.y - radii.se}, radii.se, 0.0F, 0.5F * pi, to_imgui(r.max));
    corner({r.min.x + radii.sw, r.max.y - radii.sw}, radii.sw, 0.5F * pi, pi, {r.min.x, r.max.y});
}

// ImGui anti-aliases a convex fill correctly only for points that run
// clockwise on screen; a counter-clockwise list is fed in reverse.
void fill_convex(ImDrawList* dl, std::span<const Vec2> points, Color32 fill) {
    // Shoelace sum, positive for clockwise because y points down. The points (0,0), (10,0),
    // (10,10) sum to 100 and are fed forward. The modulo joins the last point to the first.
    float twice_area = 0.0F;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % points.size()];
        twice_area += a.x * b.y - b.x * a.y;
    }
    if (twice_area >= 0.0F) {
        for (const auto p : points) dl->PathLineTo(to_imgui(p));
    } else {
        for (auto it = points.rbegin(); it != points.rend(); ++it) dl->PathLineTo(to_imgui(*it));
    }
    dl->PathFillConvex(to_imgui(fill));
}

void fill_rect(ImDrawList* dl, const Rect& r, CornerRadius radius, Color32 fill,
               float grow = 0.0F) {
    // Shrinking can turn a rectangle inside out: a width of 10 expanded by -6 on both sides is -2.
    // The inner steps of a shadow can get there on small rectangles.
    if (fill.a == 0 || r.width() <= 0.0F || r.height() <= 0.0F) return;
    path_rounded_rect(dl, r, radii_for(r, radius, grow));
    dl->PathFillConvex(to_imgui(fill));
}

// Writes one shape under the clip already set on the list. Branches that build a path also finish
// it, and early returns come before the first point, so no stray points leak into the next shape.
// A type without a branch draws nothing.
void emit(ImDrawList* dl, const ShapeLog& log, const std::vector<FontEntry>& fonts,
          const Shape& shape) {
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, RectShape>) {
                fill_rect(dl, s.rect, s.corner_radius, s.fill);
                if (!s.stroke.is_empty()) {
                    // PathStroke centres the line on its path, so the path shifts by half the
                    // width. An inside stroke of width 2 moves in by 1 and covers the outer 2
                    // pixels of the rectangle.
                    const float half = s.stroke.width * 0.5F;
                    const float grow = s.stroke_kind == StrokeKind::Inside    ? -half
                                       : s.stroke_kind == StrokeKind::Outside ? half
                                                                              : 0.0F;
                    const Rect r = s.rect.expand(grow);
                    // An inside stroke of width 4 on a rectangle 4 high shrinks it to nothing, and
                    // no outline is drawn.
                    if (r.width() > 0.0F && r.height() > 0.0F) {
                        path_rounded_rect(dl, r, radii_for(r, s.corner_radius, grow));
                        dl->PathStroke(to_imgui(s.stroke.color), ImDrawFlags_Closed,
                                       s.stroke.width);
                    }
                }
            } else if constexpr (std::is_same_v<T, CircleShape>) {
                if (s.fill.a != 0)
                    dl->AddCircleFilled(to_imgui(s.center), s.radius, to_imgui(s.fill));
                if (!s.stroke.is_empty()) {
                    // Zero segments lets ImGui choose the count from the radius.
                    dl->AddCircle(to_imgui(s.center), s.radius, to_imgui(s.stroke.color), 0,
                                  s.stroke.width);
                }
            } else if constexpr (std::is_same_v<T, LineShape>) {
                // Not ImGui's AddLine, which moves the line by half a pixel:
                // a line lies where its points say, pixel centres at .5.
                if (!s.stroke.is_empty()) {
                    dl->PathLineTo(to_imgui(s.a));
                    dl->PathLineTo(to_imgui(s.b));
                    dl->PathStroke(to_imgui(s.stroke.color), ImDrawFlags_None, s.stroke.width);
                }
            } else if constexpr (std::is_same_v<T, PathShape>) {
                const auto points = log.points(s.points);
                if (points.size() < 2) return;
                // Filled before stroking so the outline lies on top. Open paths are not filled,
                // whatever their fill colour.
                if (s.closed && s.fill.a != 0 && points.size() >= 3)
                    fill_convex(dl, points, s.fill);
                if (!s.stroke.is_empty()) {
                    for (const auto p : points) dl->PathLineTo(to_imgui(p));
                    dl->PathStroke(to_imgui(s.stroke.color),
                                   s.closed ? ImDrawFlags_Closed : ImDrawFlags_None,
                                   s.stroke.width);
                }
            } else if constexpr (std::is_same_v<T, MeshShape>) {
                const auto vertices = log.vertices(s.vertices);
                const auto indices = log.indices(s.indices);
                // A mesh too large for 16-bit indices is dropped whole, not drawn in part.
                if (vertices.empty() || indices.empty() || vertices.size() > 0xFFFF) return;
                // Set before PrimReserve, which books the indices on the current draw command and
                // so on its texture.
                if (s.texture != 0) dl->PushTextureID(reinterpret_cast<ImTextureID>(s.texture));
                // Without a texture, vertices sample the white pixel of the font atlas bound by
                // next_list(), which leaves their colours unchanged.
                const ImVec2 white = dl->_Data->TexUvWhitePixel;
                dl->PrimReserve(static_cast<int>(indices.size()),
                                static_cast<int>(vertices.size()));
                // Read after PrimReserve, which may start a new vertex offset and set the running
                // index back to zero. Mesh index 2 with a base of 100 becomes 102.
                const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
                for (const auto& v : vertices) {
                    dl->_VtxWritePtr->pos = to_imgui(v.pos);
                    dl->_VtxWritePtr->uv = s.texture != 0 ? to_imgui(v.uv) : white;
                    dl->_VtxWritePtr->col = to_imgui(v.color);
                    ++dl->_VtxWritePtr;
                }
                for (const auto i : indices) {
                    *dl->_IdxWritePtr++ =
                        static_cast<ImDrawIdx>(base + std::min<std::uint32_t>(i, 0xFFFF));
                }
                // PrimReserve does not advance this counter. Without the step, the next
                // primitive's indices would refer to this mesh's vertices.
                dl->_VtxCurrentIdx += static_cast<unsigned int>(vertices.size());
                if (s.texture != 0) dl->PopTextureID();
            } else if constexpr (std::is_same_v<T, TextShape>) {
                const auto text = log.text(s.text);
                if (text.empty() || s.color.a == 0) return;
                // An index past the end takes the last font. The list must not be empty, as size()
                // - 1 would wrap around.
                ImFont* font = fonts[std::min<std::size_t>(s.font_index, fonts.size() - 1)].font;
                // The end pointer is required: pooled texts lie back to back with no terminator
                // between them.
                dl->AddText(font, s.font_size, to_imgui(s.pos), to_imgui(s.color), text.data(),
                            text.data() + text.size());
            } else if constexpr (std::is_same_v<T, ShadowShape>) {
                // Stacked rounded rectangles stand in for a blur: each adds a
                // share of the colour, the outermost reaching blur/2 beyond.
                const Rect base =
                    s.rect.translate(s.shadow.offset).expand(static_cast<float>(s.shadow.spread));
                // A blur of 8 gives 4 steps. A blur of 0 still gives one, drawn at the base size
                // in the full colour.
                const int steps = std::clamp(static_cast<int>(s.shadow.blur) / 2, 1, 12);
                const Color32 share =
                    s.shadow.color.gamma_multiply(1.0F / static_cast<float>(steps));
                const float half_blur = static_cast<float>(s.shadow.blur) * 0.5F;
                for (int i = 0; i < steps; ++i) {
                    const float t = (static_cast<float>(i) + 0.5F) / static_cast<float>(steps);
                    // Runs from the outermost rectangle inwards. With a blur of 8 and 4 steps,
                    // grow is 3, 1, -1 and -3, so the middle collects four shares and the rim one.
                    const float grow = half_blur * (1.0F - 2.0F * t);
                    fill_rect(dl, base.expand(grow), s.corner_radius, share, grow);
                }
            }
        },
        shape);
}

// Lists are reused between calls and added on demand. The pool holds them through unique_ptr, so
// pointers already stored in draw_lists survive its growth.
ImDrawList* next_list(Context::State& s, std::size_t index) {
    while (s.draw_list_pool.size() <= index) {
        s.draw_list_pool.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    }
    ImDrawList* dl = s.draw_list_pool[index].get();
    // Must come first, since the reset also drops the flags and the clip and texture stacks set
    // below.
    dl->_ResetForNewFrame();
    dl->Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    dl->PushTextureID(ImGui::GetIO().Fonts->TexID);
    dl->PushClipRectFullScreen();
    return dl;
}

}  // namespace

void build_draw_data(Context::State& s) {
    s.draw_lists.clear();
    std::size_t used = 0;
    const auto& log = s.shapes;
    const Vec2 screen = s.raw.screen_size;
    // Null means there is nothing to append: the layer had no widgets this pass, no window is
    // known for it, or its window is inactive or empty.
    auto imgui_list_for = [&](LayerId layer) -> ImDrawList* {
        if (std::find(s.imgui_layers_this_pass.begin(), s.imgui_layers_this_pass.end(), layer) ==
            s.imgui_layers_this_pass.end()) {
            return nullptr;
        }
        const auto it = s.layer_windows.find(layer.id.value());
        if (it == s.layer_windows.end()) return nullptr;
        ImGuiWindow* window = ImGui::FindWindowByName(it->second.c_str());
        if (window == nullptr || !window->Active || window->DrawList->CmdBuffer.Size == 0)
            return nullptr;
        return window->DrawList;
    };
    // An alias, so the order of painted layers collected here remains in the state after the call.
    std::vector<LayerId>& done = s.prev_layer_order;
    done.clear();
    for (const auto index : log.paint_order()) {
        const auto& layer = log.layers()[index];
        ImDrawList* dl = next_list(s, used++);
        // Matches the full-screen clip from next_list(), so unclipped shapes at the start need no
        // change.
        Rect current_clip = Rect::everything();
        for (const auto& clipped : layer.shapes) {
            if (!(clipped.clip == current_clip)) {
                // Popping before pushing keeps one clip rectangle on the stack, which the single
                // pop after the loop balances.
                dl->PopClipRect();
                // Cuts the clip to the screen, while the comparison above uses the uncut one.
                // Neighbouring shapes with equal clips thus share a clip rectangle.
                const Rect c = clipped.clip.intersect(Rect{{0, 0}, screen});
                dl->PushClipRect(to_imgui(c.min), to_imgui(c.max), false);
                current_clip = clipped.clip;
            }
            emit(dl, log, s.fonts, clipped.shape);
        }
        dl->PopClipRect();
        dl->PopTextureID();
        // A layer whose shapes produced no vertices adds no list here, yet still counts as done.
        // Widgets go in second, so they cover the layer's shapes.
        if (dl->VtxBuffer.Size > 0) s.draw_lists.push_back(dl);
        if (ImDrawList* widgets = imgui_list_for(layer.layer)) s.draw_lists.push_back(widgets);
        done.push_back(layer.layer);
    }
    // ImGui widgets on layers that painted no shapes of their own.
    for (const auto& layer : s.imgui_layers_this_pass) {
        // These layers had their widgets appended above; a second entry would draw them twice.
        if (std::find(done.begin(), done.end(), layer) != done.end()) continue;
        if (ImDrawList* widgets = imgui_list_for(layer)) s.draw_lists.push_back(widgets);
    }
    auto& dd = s.draw_data;
    dd.Valid = true;
    // Points straight at the vector's storage, so draw_lists must not change until rendering is
    // finished.
    dd.CmdLists = s.draw_lists.data();
    dd.CmdListsCount = static_cast<int>(s.draw_lists.size());
    dd.TotalVtxCount = 0;
    dd.TotalIdxCount = 0;
    for (const auto* dl : s.draw_lists) {
        dd.TotalVtxCount += dl->VtxBuffer.Size;
        dd.TotalIdxCount += dl->IdxBuffer.Size;
    }
    dd.DisplayPos = ImVec2(0.0F, 0.0F);
    dd.DisplaySize = to_imgui(screen);
    dd.FramebufferScale = ImVec2(1.0F, 1.0F);
}

}  // namespace ondrel::gui
