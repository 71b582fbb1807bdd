/*
 * Places items from left to right and wraps them, using item widths remembered from the previous
 * pass, since a width is known only after drawing. The constructor loads those widths, item()
 * places and measures one cell at a time, and the destructor reserves the used area, stores the
 * new measurements and asks for another layout if they changed. The parent must therefore outlive
 * the row.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "ondrel/ecomp/layout.hpp"

namespace ondrel::ecomp {

namespace {

struct WrapMemory {
    std::vector<float> widths;
    float line_height = 0.0F;
};

bool same_widths(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
               return std::abs(x - y) <= 0.5F;
           });
}

}  // namespace

WrapRow::WrapRow(gui::Ui& parent, gui::Id id, WrapRowOptions options)
    : parent_(&parent), id_(id), options_(options) {
    const gui::Vec2 start = parent.cursor();
    area_ = gui::Rect::from_min_size(start, {std::max(parent.available_width(), 0.0F), 0.0F});
    if (auto memory = parent.ctx().get_temp<WrapMemory>(id)) {
        widths_ = std::move(memory->widths);
        line_height_ = memory->line_height;
    }
    cursor_ = start;
    used_ = gui::Rect::from_min_size(start, {0.0F, 0.0F});
}

WrapRow::~WrapRow() {
    (void)parent_->allocate_rect(used_, gui::Sense::hover());
    gui::Context& ctx = parent_->ctx();
    // A tolerance of half a unit keeps rounding noise from requesting layouts endlessly.
    if (!same_widths(widths_, new_widths_) || std::abs(line_height_ - new_line_height_) > 0.5F) {
        ctx.request_relayout(kWrapRowMeasuredReason);
    }
    ctx.insert_temp(id_, WrapMemory{std::move(new_widths_), new_line_height_});
}

void WrapRow::item(gui::FunctionRef<void(gui::Ui&)> draw) {
    const std::size_t i = new_widths_.size();
    const float expected = i < widths_.size() ? widths_[i] : 0.0F;
    const float line = options_.line_height.value_or(line_height_);
    // With an area 100 wide, spacing 8 and three items of 40, the third would start at 96 and end
    // at 136, so it wraps. The first item on a line stays put however wide it is, and an
    // unmeasured one does not wrap.
    if (expected > 0.0F && cursor_.x > area_.min.x && cursor_.x + expected > area_.max.x) {
        cursor_ = {area_.min.x, cursor_.y + line + options_.spacing.y};
    }
    gui::UiBuilder b;
    b.id_salt = id_.with(i);
    b.max_rect = gui::Rect{cursor_, {std::max(area_.max.x, cursor_.x), cursor_.y + line}};
    // Centred on the line once its height is known.
    b.layout = gui::Layout::left_to_right(line > 0.0F ? gui::Align::Center : gui::Align::Min);
    gui::Ui cell = parent_->new_child(std::move(b));
    draw(cell);
    const gui::Rect r = cell.min_rect();
    const float width = std::max(r.width(), 0.0F);
    new_widths_.push_back(width);
    // An empty item keeps its index in the width list but takes no space or spacing.
    if (width <= 0.0F) return;
    new_line_height_ = std::max(new_line_height_, r.height());
    used_ = used_.union_with(r);
    if (options_.line_height) {
        used_ = used_.union_with(gui::Rect{{r.min.x, cursor_.y}, {r.max.x, cursor_.y + line}});
    }
    cursor_.x = r.max.x + options_.spacing.x;
}

}  // namespace ondrel::ecomp
