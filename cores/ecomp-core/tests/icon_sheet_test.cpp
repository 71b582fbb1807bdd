// Paints every icon at 16 and 48 points, light on dark and dark on light, runs
// the toolkit's tessellation, rasterises the resulting draw lists in software
// and writes the sheet as a PNG beside the build, for checking by eye.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <png.h>

#include "icon_test_support.hpp"

namespace ondrel::ecomp {
namespace {

using gui::Color32;
using gui::Rect;

// Channels run from 0 to 1, and a new pixel starts black. Nothing limits them while blending; the
// conversion to bytes happens in write_png.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

// A grid of float pixels stored row by row, with (0, 0) at the top left. In an image 2280 wide,
// pixel (5, 2) is element 2 * 2280 + 5 = 4565. Neither form of at() checks its arguments, so
// callers must keep x and y inside the width and height, as rasterise does by clamping to the
// image.
class Image {
  public:
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h)) {}
    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }
    Rgb& at(int x, int y) { return px_[static_cast<std::size_t>(y * w_ + x)]; }
    [[nodiscard]] const Rgb& at(int x, int y) const {
        return px_[static_cast<std::size_t>(y * w_ + x)];
    }

    bool write_png(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // One buffer of three bytes per pixel is refilled for each row, because libpng takes the
        // rows one at a time from top to bottom.
        std::vector<png_byte> row(static_cast<std::size_t>(w_ * 3));
        auto byte = [](float v) {
            // Rounds to the nearest byte before clamping, so a blend that drifts slightly past 1
            // becomes 255 instead of wrapping round to a small value.
            return static_cast<png_byte>(std::clamp(std::lround(v * 255.0F), 0L, 255L));
        };
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Rgb& p = at(x, y);
                row[static_cast<std::size_t>(x * 3)] = byte(p.r);
                row[static_cast<std::size_t>(x * 3 + 1)] = byte(p.g);
                row[static_cast<std::size_t>(x * 3 + 2)] = byte(p.b);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Buffered data may reach the disk only when the file is closed, so a failing fclose also
        // counts as a failed write.
        return std::fclose(f) == 0;
    }

  private:
    int w_;
    int h_;
    std::vector<Rgb> px_;
};

// A borrowed view of the font texture, four bytes per texel. ImGui keeps ownership of the pixels,
// so the view must not outlive the ImGui context.
struct Atlas {
    const unsigned char* rgba = nullptr;
    int w = 0;
    int h = 0;
    // Takes the nearest texel without filtering and reads its fourth byte, the alpha. The clamp
    // matters at the far edge: with w = 512, a uv.x of 1.0 gives 512 and is pulled back to 511.
    [[nodiscard]] float alpha(ImVec2 uv) const {
        const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(w)), 0, w - 1);
        const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(h)), 0, h - 1);
        return static_cast<float>(rgba[(y * w + x) * 4 + 3]) / 255.0F;
    }
};

// Plain scan conversion of the draw lists' triangles with per-vertex colour,
// the atlas' alpha and straight-alpha blending: enough to see the shapes and
// their anti-aliased fringes.
void rasterise(const ImDrawData& dd, const Atlas& atlas, Image& img) {
    for (int l = 0; l < dd.CmdListsCount; ++l) {
        const ImDrawList* list = dd.CmdLists[l];
        for (const auto& cmd : list->CmdBuffer) {
            // A command with a callback carries no triangles to paint.
            if (cmd.UserCallback != nullptr) continue;
            // The clip rectangle is widened to whole pixels and then cut to the image. The pixel
            // loops stay within these bounds, which is what keeps img.at in range.
            const int cx0 = std::max(0, static_cast<int>(std::floor(cmd.ClipRect.x)));
            const int cy0 = std::max(0, static_cast<int>(std::floor(cmd.ClipRect.y)));
            const int cx1 = std::min(img.width(), static_cast<int>(std::ceil(cmd.ClipRect.z)));
            const int cy1 = std::min(img.height(), static_cast<int>(std::ceil(cmd.ClipRect.w)));
            for (unsigned int i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawVert* v[3];
                for (unsigned int k = 0; k < 3; ++k) {
                    // The two offsets apply at different steps: IdxOffset picks the place in the
                    // index buffer, while VtxOffset is added to the index read from there.
                    v[k] = &list->VtxBuffer[static_cast<int>(
                        list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)] + cmd.VtxOffset)];
                }
                // Twice the signed area; its sign depends on the winding. Triangles with almost no
                // area are dropped, since the weights below divide by this value.
                const float area = (v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                                   (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y);
                if (std::fabs(area) < 1e-9F) continue;
                const float minx = std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
                const float maxx = std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
                const float miny = std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
                const float maxy = std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
                const int x0 = std::max(cx0, static_cast<int>(std::floor(minx)));
                const int x1 = std::min(cx1, static_cast<int>(std::ceil(maxx)) + 1);
                const int y0 = std::max(cy0, static_cast<int>(std::floor(miny)));
                const int y1 = std::min(cy1, static_cast<int>(std::ceil(maxy)) + 1);
                for (int y = y0; y < y1; ++y) {
                    for (int x = x0; x < x1; ++x) {
                        // Coverage is tested at the pixel's centre, so a thin shape that misses
                        // the centre leaves no mark on that pixel.
                        const float px = static_cast<float>(x) + 0.5F;
                        const float py = static_cast<float>(y) + 0.5F;
                        float w[3];
                        for (int k = 0; k < 3; ++k) {
                            const ImDrawVert* a = v[(k + 1) % 3];
                            const ImDrawVert* b = v[(k + 2) % 3];
                            // The weight of corner k is the signed area opposite it divided by the
                            // whole. Dividing by the signed area makes the weights positive inside
                            // for either winding, so no triangle is culled. At corner k itself the
                            // weight is 1, and the three add up to 1.
                            w[k] = ((b->pos.x - a->pos.x) * (py - a->pos.y) -
                                    (px - a->pos.x) * (b->pos.y - a->pos.y)) /
                                   area;
                        }
                        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
                        float c[4] = {};
                        ImVec2 uv{0, 0};
                        for (int k = 0; k < 3; ++k) {
                            const ImU32 col = v[k]->col;
                            // Channels are unpacked from the low byte upwards as red, green, blue
                            // and alpha, and blended by the corner weights. This is what fades the
                            // anti-aliased fringe, whose outer vertices have zero alpha.
                            for (int ch = 0; ch < 4; ++ch)
                                c[ch] += w[k] * static_cast<float>((col >> (8 * ch)) & 0xFFU);
                            uv.x += w[k] * v[k]->uv.x;
                            uv.y += w[k] * v[k]->uv.y;
                        }
                        const float alpha = c[3] / 255.0F * atlas.alpha(uv);
                        Rgb& dst = img.at(x, y);
                        // Moves the pixel towards the source by alpha, so the order of the draw
                        // lists matters: at alpha 0.5, light ink of 0.957 over a dark 0.094 gives
                        // about 0.526.
                        dst.r += (c[0] / 255.0F - dst.r) * alpha;
                        dst.g += (c[1] / 255.0F - dst.g) * alpha;
                        dst.b += (c[2] / 255.0F - dst.b) * alpha;
                    }
                }
            }
        }
    }
}

constexpr int kColumns = 15;
constexpr float kCellW = 76;
constexpr float kCellH = 78;
constexpr float kPanelW = kColumns * kCellW;
// Sixteen rows of fifteen cells hold ids 0 to 239. More icons than that need another row here, or
// they fall below the sheet.
constexpr float kPanelH = 16 * kCellH;
constexpr Color32 kDark = Color32::from_rgb(24, 26, 31);
constexpr Color32 kLight = Color32::from_rgb(244, 245, 247);

// The 48-point square of an icon, shared by the painting and the magnifier probes so that both
// agree on the layout. Id 16 on panel 1 is in column 1, row 1: x = 1140 + 76 + 4 = 1220 and y = 78
// + 22 = 100. The 22 points above leave room for the id label.
Rect big_square(int id, int panel) {
    const float x =
        static_cast<float>(panel) * kPanelW + static_cast<float>(id % kColumns) * kCellW;
    const float y = static_cast<float>(id / kColumns) * kCellH;
    return Rect::from_min_size({x + 4, y + 22}, {48, 48});
}

TEST(IconSheet, EveryIconAtTwoSizesOnBothGrounds) {
    gui::testing::Harness h;
    // Matches the image created below, 2280 by 1248, with one point to a pixel.
    h.screen = {2 * kPanelW, kPanelH};
    h.frame([&](gui::Ui& ui) {
        gui::Painter p = ui.painter();
        for (int panel = 0; panel < 2; ++panel) {
            const Color32 ground = panel == 0 ? kDark : kLight;
            const Color32 ink = panel == 0 ? kLight : kDark;
            p.rect_filled(
                Rect::from_min_size({static_cast<float>(panel) * kPanelW, 0}, {kPanelW, kPanelH}),
                {}, ground);
            for (int id = 0; id < ICON_NONE; ++id) {
                const Rect big = big_square(id, panel);
                p.text({big.min.x, big.min.y - 18}, gui::Align2::left_top(), std::to_string(id),
                       gui::FontId{13.0F, gui::FontFamily::Proportional, {}}, ink);
                EXPECT_TRUE(paint_icon(static_cast<IconId>(id), p, big, ink));
                // The small icon stands to the right of the large one with their bottoms level. It
                // ends 4 + 48 + 4 + 16 = 72 points into the cell, inside the 76 available.
                paint_icon(static_cast<IconId>(id), p,
                           Rect::from_min_size({big.max.x + 4, big.max.y - 16}, {16, 16}), ink);
            }
        }
    });

    // The font atlas is reached through ImGui's current context, so the harness's own context has
    // to be selected before GetIO.
    ImGui::SetCurrentContext(h.ctx.imgui());
    Atlas atlas;
    unsigned char* pixels = nullptr;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &atlas.w, &atlas.h);
    atlas.rgba = pixels;
    ASSERT_NE(atlas.rgba, nullptr);

    Image img(static_cast<int>(2 * kPanelW), static_cast<int>(kPanelH));
    rasterise(*h.ctx.draw_data(), atlas, img);
    // Written before the pixel checks, so the sheet can still be looked at when one of them fails.
    ASSERT_TRUE(img.write_png(ONDREL_ICON_SHEET_PATH)) << ONDREL_ICON_SHEET_PATH;

    // Not blank: a good share of each panel carries ink.
    for (int panel = 0; panel < 2; ++panel) {
        // The red channels of kDark and kLight, repeated by hand; change them together.
        const float ground = panel == 0 ? 24.0F / 255.0F : 244.0F / 255.0F;
        int inked = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = panel * static_cast<int>(kPanelW);
                 x < (panel + 1) * static_cast<int>(kPanelW); ++x) {
                // Ink and ground differ by about 0.86 in red, so a pixel counts once it is roughly
                // 58 percent covered. The 40000 required is just under 3 percent of a panel's 1140
                // by 1248 pixels.
                if (std::fabs(img.at(x, y).r - ground) > 0.5F) ++inked;
            }
        }
        EXPECT_GT(inked, 40000) << "panel " << panel;
    }

    // The 48-point magnifier: ink on its ring and handle, ground in its lens
    // and in the corner the handle points away from.
    for (int panel = 0; panel < 2; ++panel) {
        const Rect sq = big_square(1, panel);
        // Probe coordinates are on the icons' 20-unit grid, so one unit is 2.4 pixels here. On
        // panel 0 the square starts at (80, 22), and the probe (13.7, 8.6) reads pixel (112, 42).
        const float unit = 48.0F / 20.0F;
        auto ink_at = [&](float gx, float gy) {
            const Rgb& p = img.at(static_cast<int>(sq.min.x + gx * unit),
                                  static_cast<int>(sq.min.y + gy * unit));
            // The gap between 0.3 and 0.7 belongs to neither ink nor ground; probes should sit
            // well inside a stroke or well clear of it.
            return panel == 0 ? p.r > 0.7F : p.r < 0.3F;
        };
        const struct {
            float x, y;
            bool ink;
        } probes[] = {
            {8.6F + 5.1F, 8.6F, true}, {8.6F, 8.6F - 5.1F, true}, {8.6F - 5.1F, 8.6F, true},
            {14.6F, 14.6F, true},      {16.6F, 16.6F, true},      {8.6F, 8.6F, false},
            {17.5F, 3.0F, false},      {3.0F, 17.5F, false},      {18.8F, 18.8F, false},
        };
        for (const auto& pr : probes)
            EXPECT_EQ(ink_at(pr.x, pr.y), pr.ink)
                << "panel " << panel << " at " << pr.x << "," << pr.y;
    }
}

}  // namespace
}  // namespace ondrel::ecomp
