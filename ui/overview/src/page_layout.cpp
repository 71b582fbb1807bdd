#include "page_layout.hpp"

#include <algorithm>
#include <utility>

#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/shape.hpp"

namespace ondrel::overview {

namespace {

struct WrapMemory {
    std::vector<float> widths;
    float line_height = 0.0F;
};

}  // namespace

gui::Rect show_box(gui::Ui& ui, const BoxLook& look, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::Painter painter = ui.painter();
    const gui::ShapeSlot slot = painter.add_placeholder();
    const float line = look.stroke ? 1.0F : 0.0F;
    const gui::Margin& m = look.margin;
    const gui::Vec2 available = ui.available_size();
    const float width = std::max(available.x - m.left - m.right - 2.0F * line, 0.0F);
    const float height = std::max(available.y - m.top - m.bottom - 2.0F * line, 0.0F);
    const gui::Vec2 origin{ui.cursor().x + m.left + line, ui.cursor().y + m.top + line};

    gui::UiBuilder builder;
    builder.max_rect = gui::Rect::from_min_size(origin, {width, height});
    builder.layout = gui::Layout::top_down(gui::Align::Min);
    gui::Ui inner = ui.new_child(std::move(builder));
    inner.expand_to_include(gui::Rect::from_min_size(origin, {width, 0.0F}));
    body(inner);
    gui::Rect content = inner.min_rect();
    content.max.x = content.min.x + width;
    const gui::Rect outer{{content.min.x - m.left - line, content.min.y - m.top - line},
                          {content.max.x + m.right + line, content.max.y + m.bottom + line}};
    if ((look.fill || look.stroke) && ui.is_rect_visible(outer)) {
        const gui::Shape shape = gui::RectShape{
            outer, gui::CornerRadius::same(look.radius), look.fill.value_or(gui::Color32{}),
            look.stroke ? gui::Stroke{1.0F, *look.stroke} : gui::Stroke{}, gui::StrokeKind::Inside};
        painter.set(slot, std::span(&shape, 1));
    }
    (void)ui.allocate_rect(outer, gui::Sense::hover());
    return outer;
}

ecomp::CardOptions page_card(std::optional<float> min_height) {
    ecomp::CardOptions o;
    o.bordered = true;
    o.size = ecomp::CardSize::Compact;
    o.corner_radius = 10;
    if (min_height) o = o.with_min_height(*min_height);
    return o;
}

void show_column(gui::Ui& row, float width, float height, gui::FunctionRef<void(gui::Ui&)> body) {
    gui::UiBuilder b;
    b.max_rect = gui::Rect::from_min_size(row.cursor(), {width, height});
    b.layout = gui::Layout::top_down(gui::Align::Min);
    (void)row.child(std::move(b), [&](gui::Ui& column) {
        column.expand_to_include(gui::Rect::from_min_size(column.max_rect().min, {width, 0.0F}));
        body(column);
    });
}

WrapRow::WrapRow(gui::Ui& parent, gui::Id id, gui::Vec2 spacing)
    : parent_(&parent), id_(id), spacing_(spacing) {
    const gui::Vec2 start = parent.cursor();
    area_ = gui::Rect::from_min_size(start, {parent.available_width(), 0.0F});
    if (auto memory = parent.ctx().get_temp<WrapMemory>(id)) {
        widths_ = std::move(memory->widths);
        line_height_ = memory->line_height;
    }
    cursor_ = start;
    used_ = gui::Rect::from_min_size(start, {0.0F, 0.0F});
}

WrapRow::~WrapRow() {
    (void)parent_->allocate_rect(used_, gui::Sense::hover());
    parent_->ctx().insert_temp(id_, WrapMemory{std::move(new_widths_), new_line_height_});
}

void WrapRow::item(gui::FunctionRef<void(gui::Ui&)> draw) {
    const std::size_t i = new_widths_.size();
    const float expected = i < widths_.size() ? widths_[i] : 0.0F;
    if (cursor_.x > area_.min.x && cursor_.x + expected > area_.max.x) {
        cursor_ = {area_.min.x, cursor_.y + line_height_ + spacing_.y};
    }
    gui::UiBuilder b;
    b.id_salt = id_.with(i);
    b.max_rect = gui::Rect{cursor_, {std::max(area_.max.x, cursor_.x), cursor_.y + line_height_}};
    // Centred on the line once a frame has told its height.
    b.layout =
        gui::Layout::left_to_right(line_height_ > 0.0F ? gui::Align::Center : gui::Align::Min);
    gui::Ui cell = parent_->new_child(std::move(b));
    draw(cell);
    const gui::Rect r = cell.min_rect();
    new_widths_.push_back(r.width());
    new_line_height_ = std::max(new_line_height_, r.height());
    used_ = used_.union_with(r);
    cursor_.x = r.max.x + spacing_.x;
}

}  // namespace ondrel::overview
