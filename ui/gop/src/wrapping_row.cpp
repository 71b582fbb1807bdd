/*
 * Lays out a list of draw functions on as many lines as their widths need, although a width is
 * known only after drawing. Each call breaks the lines by the widths stored under the row's id,
 * draws the items while measuring them, and stores the new widths for the next call. If those
 * would break differently, it asks for the pass to be discarded.
 */
#include "wrapping_row.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ondrel::gop {
namespace {

// The index of the first item of each line after the first.
std::vector<std::size_t> line_breaks(const std::vector<float>& widths, float available,
                                     float spacing) {
    // With widths 50, 50, 50, a spacing of 10 and 110 available, the first two fill the line
    // exactly and the third starts a new one, giving {2}. A break needs an earlier item on the
    // line, so an item wider than the row still gets drawn and no line is empty.
    std::vector<std::size_t> breaks;
    float x = 0.0F;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const float w = widths[i];
        if (!(w > 0.0F)) continue;  // an item that draws nothing takes no room
        if (x > 0.0F && x + spacing + w > available) {
            breaks.push_back(i);
            x = w;
        } else {
            x += (x > 0.0F ? spacing : 0.0F) + w;
        }
    }
    return breaks;
}

}  // namespace

void show_wrapping_row(gui::Ui& ui, gui::Id id, float spacing,
                       std::span<const std::function<void(gui::Ui&)>> items) {
    const gui::Id memory = ui.id().with(id).with("widths");
    std::vector<float> widths =
        ui.ctx().get_temp<std::vector<float>>(memory).value_or(std::vector<float>{});
    // Items not measured yet count as zero wide, so a first call puts everything on one line.
    widths.resize(items.size(), 0.0F);
    const float available = ui.available_width();
    const std::vector<std::size_t> breaks = line_breaks(widths, available, spacing);

    std::vector<float> drawn(items.size(), 0.0F);
    std::size_t next = 0;
    std::size_t line = 0;
    gui::UiBuilder column;
    column.id_salt = id;
    column.layout = gui::Layout::top_down(gui::Align::Min);
    (void)ui.child(std::move(column), [&](gui::Ui& c) {
        c.set_item_spacing({spacing, ui.item_spacing().y});
        while (next < items.size()) {
            const std::size_t end = line < breaks.size() ? breaks[line] : items.size();
            (void)c.horizontal([&](gui::Ui& row) {
                row.set_item_spacing({spacing, 0.0F});
                for (; next < end; ++next) {
                    gui::UiBuilder item;
                    item.id_salt = gui::Id().with(static_cast<std::uint64_t>(next));
                    item.layout = gui::Layout::left_to_right(gui::Align::Center);
                    drawn[next] = row.child(std::move(item), items[next]).rect.width();
                }
            });
            ++line;
        }
    });
    // Compared before drawn is moved into the store below.
    if (line_breaks(drawn, available, spacing) != breaks) {
        ui.ctx().request_discard("wrapping row measured its items");
    }
    ui.ctx().insert_temp(memory, std::move(drawn));
}

}  // namespace ondrel::gop
