#pragma once

// One logical frame of the window: a working copy of the view state that the
// views edit while they draw, and the commands they ask for. The toolkit may
// draw a frame in several passes and throw all but the last away; the
// transaction lives through those passes and is committed once.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace ondrel::transaction {

template <class View, class Command>
struct FrameTransaction {
    View draft;
    std::vector<Command> actions;

    // Opens the frame for a pass: the first pass (or any pass without an
    // open frame) starts from a copy of the committed view and no commands;
    // a repeated pass keeps the draft and the commands it had.
    static void begin(std::optional<FrameTransaction>& slot, std::size_t pass_index,
                      const View& committed) {
        if (pass_index == 0 || !slot) {
            if (slot) {
                slot->draft = committed;
                slot->actions.clear();
            } else {
                slot.emplace(FrameTransaction{committed, {}});
            }
        }
    }

    // Keeps the commands of this pass, unless a repeated pass finds commands
    // already held: a command from a discarded pass is performed once, and a
    // pass that sees the same input again cannot add it twice.
    static void record_actions(std::optional<FrameTransaction>& slot, std::size_t pass_index,
                               std::vector<Command> pass_actions) {
        if (!slot) return;
        if (pass_index >= 1 && !slot->actions.empty()) return;
        slot->actions = std::move(pass_actions);
    }
};

}  // namespace ondrel::transaction
