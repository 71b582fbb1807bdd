#include <ondrel/media/sequence_window.hpp>

#include <algorithm>

namespace ondrel::media {

bool SequenceWindow::contains_small(std::uint16_t sequence) const {
    return std::find(order_.begin(), order_.end(), sequence) != order_.end();
}

void SequenceWindow::insert_growing(std::uint16_t sequence) {
    order_.push_back(sequence);
    if (!bitmap_.empty()) {
        mark(sequence, true);
    } else if (order_.size() > kSmall) {
        bitmap_.assign(65536 / 64, 0);
        for (std::uint16_t held : order_) mark(held, true);
    }
}

}  // namespace ondrel::media
