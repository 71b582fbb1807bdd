#include "wall_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace ondrel::wall {

namespace {

std::size_t layout_number(settings::WallLayout layout) {
    const auto n = static_cast<std::size_t>(layout);
    return std::min<std::size_t>(n, 3);
}

bool starts_character(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
}

}  // namespace

std::size_t layout_columns(settings::WallLayout layout) {
    return layout_number(layout) + 1;
}

std::size_t layout_slots(settings::WallLayout layout) {
    const std::size_t columns = layout_columns(layout);
    return columns * columns;
}

std::string_view layout_label(settings::WallLayout layout) {
    constexpr std::array<std::string_view, 4> kLabels{"1×1", "2×2", "3×3", "4×4"};
    return kLabels[layout_number(layout)];
}

CellSize wall_cell_size(settings::WallLayout layout, gui::Vec2 available, float min_width) {
    const auto n = static_cast<float>(layout_number(layout));
    return {std::max({(available.x - kWallGap * n) / (n + 1.0F), 220.0F, min_width}),
            std::max((available.y - kWallGap * n) / (n + 1.0F), 196.0F)};
}

WallGrid wall_grid(settings::WallLayout layout, gui::Vec2 available, float min_cell_width,
                   float gutter) {
    const auto n = static_cast<float>(layout_number(layout));
    // A bar once needed stays: the space it takes only makes the cells
    // overflow more, so three passes settle both.
    bool right_bar = false;
    bool bottom_bar = false;
    WallGrid grid;
    for (int pass = 0; pass < 3; ++pass) {
        const gui::Vec2 view{available.x - (right_bar ? gutter : 0.0F),
                             available.y - (bottom_bar ? gutter : 0.0F)};
        grid.cell = wall_cell_size(layout, view, min_cell_width);
        const gui::Vec2 content{grid.cell.width * (n + 1.0F) + kWallGap * n,
                                grid.cell.height * (n + 1.0F) + kWallGap * n};
        constexpr float kRounding = 0.5F;
        const bool tall = content.y > view.y + kRounding;
        const bool wide = content.x > view.x + kRounding;
        grid.content = {wide ? content.x : std::min(content.x, view.x),
                        tall ? content.y : std::min(content.y, view.y)};
        if (tall == right_bar && wide == bottom_bar) break;
        right_bar = right_bar || tall;
        bottom_bar = bottom_bar || wide;
    }
    return grid;
}

gui::Rect letterbox_rect(gui::Rect video_area) {
    const gui::Rect inner = video_area.shrink(1.0F);
    const float aw = inner.width();
    const float ah = inner.height();
    const gui::Vec2 size = aw / std::max(ah, 1.0F) > 16.0F / 9.0F
                               ? gui::Vec2{ah * 16.0F / 9.0F, ah}
                               : gui::Vec2{aw, aw * 9.0F / 16.0F};
    return gui::Rect::from_center_size(inner.center(), size);
}

float auto_button_width(float text_width, bool comfortable) {
    return comfortable ? std::max(text_width + 22.0F + 24.0F, 28.0F)
                       : std::max(text_width + 20.5F + 18.0F, 24.0F);
}

float empty_wall_content_width(float panel_width) {
    return std::min(panel_width - 32.0F, 540.0F);
}

float empty_wall_button_width(float content_width, std::size_t count, float widest) {
    const float minimum = count >= 3 ? 152.0F : 176.0F;
    const auto c = static_cast<float>(std::max<std::size_t>(count, 1));
    const float share = std::max((content_width - kWallGap * (c - 1.0F)) / c, 110.0F);
    return std::ceil(std::min(std::max(minimum, widest), share));
}

std::string shorten_detail(std::string_view text, float width) {
    const auto max_chars =
        static_cast<std::size_t>(std::max(std::floor((width - 32.0F) / 6.6F), 16.0F));
    std::size_t chars = 0;
    std::size_t cut = text.size();  // byte where the kept characters end
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!starts_character(text[i])) continue;
        if (chars == max_chars - 1) cut = i;
        ++chars;
    }
    if (chars <= max_chars) return std::string(text);
    return std::string(text.substr(0, cut)) + "…";
}

std::array<MarkSegment, 12> viewfinder_marks(gui::Rect r) {
    const float x0 = r.min.x;
    const float y0 = r.min.y;
    const float x1 = r.max.x;
    const float y1 = r.max.y;
    const gui::Vec2 c = r.center();
    constexpr float kArm = 1.5F;
    constexpr float kTick = 1.0F;
    return {{
        {{x0 + 16, y0 + 16}, {x0 + 32, y0 + 16}, kArm},
        {{x0 + 16, y0 + 16}, {x0 + 16, y0 + 32}, kArm},
        {{x1 - 16, y0 + 16}, {x1 - 32, y0 + 16}, kArm},
        {{x1 - 16, y0 + 16}, {x1 - 16, y0 + 32}, kArm},
        {{x0 + 16, y1 - 16}, {x0 + 32, y1 - 16}, kArm},
        {{x0 + 16, y1 - 16}, {x0 + 16, y1 - 32}, kArm},
        {{x1 - 16, y1 - 16}, {x1 - 32, y1 - 16}, kArm},
        {{x1 - 16, y1 - 16}, {x1 - 16, y1 - 32}, kArm},
        {{c.x, y0 + 16}, {c.x, y0 + 25}, kTick},
        {{c.x, y1 - 25}, {c.x, y1 - 16}, kTick},
        {{x0 + 16, c.y}, {x0 + 25, c.y}, kTick},
        {{x1 - 25, c.y}, {x1 - 16, c.y}, kTick},
    }};
}

}  // namespace ondrel::wall
