/*
 * Column sets and a rig for exercising the data table without a real window. A test sets the rig's
 * options, row count and layout flags, and frame() then runs the table inside a themed frame and
 * stores what it returned. state() and row_node() read what that frame left in the context, so
 * they need a frame() first: the table's id is not set until then.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component_test_support.hpp"
#include "ondrel/ecomp/data_table.hpp"

namespace ondrel::ecomp::testing {

// The RTP packet table's columns.
inline const std::vector<ColumnSpec> kRtp = {
    {"#", FixedWidth{68}, true, ColumnAlign::Right},
    {"Offset", FixedWidth{96}, true, ColumnAlign::Right},
    {"Seq", FixedWidth{74}, true, ColumnAlign::Right},
    {"RTP ts", FixedWidth{102}, true, ColumnAlign::Right},
    {"PT", FixedWidth{58}},
    {"SSRC", FixedWidth{104}},
    {"Size", FixedWidth{82}, true, ColumnAlign::Right},
    {"M", FixedWidth{42}, false, ColumnAlign::Center},
    {"Continuity", FlexWidth{1, 120}},
};

// The RTCP packet table's columns.
inline const std::vector<ColumnSpec> kRtcp = {
    {"Offset", FixedWidth{100}, false, ColumnAlign::Right},
    {"PT", FixedWidth{72}},
    {"Type", FixedWidth{200}},
    {"SSRC", FixedWidth{120}},
    {"Summary", FlexWidth{1, 200}},
};

// The A/B comparison's columns.
inline const std::vector<ColumnSpec> kAb = {
    {"Category", FixedWidth{92}},    {"Metric", FixedWidth{154}}, {"Baseline A", FlexWidth{1, 140}},
    {"Active B", FlexWidth{1, 140}}, {"Delta", FixedWidth{100}},
};

// A table of numbered rows in a 1000 × 800 screen, one frame at a time.
struct TableRig {
    ThemedHarness t;
    DataTableOptions options;
    std::size_t rows = 0;
    TableOutput out;
    // Set back to zero at the start of a pass, so when a frame runs its closure twice this holds
    // the rows of the last pass, not the sum.
    std::size_t painted = 0;
    // Fills each row; absent: one mono cell with the row number.
    std::function<void(std::size_t, TableRow&)> fill;
    bool horizontal = false;
    float avail = 0;
    // The id under which the table's state is stored: the options' id combined with the id of the
    // Ui around it.
    gui::Id table_id;

    TableRig() {
        options.id = gui::Id::from_value(42);
        options.columns = kRtp;
        options.row_height = 24;
        options.max_height = 320;
        t.h.screen = {1000, 800};
    }
    void frame() {
        t.frame([&](gui::Ui& ui) {
            painted = 0;
            avail = ui.available_width();
            // Taken from the outer ui here, before a horizontal layout can hand the body a nested
            // one.
            table_id = ui.id().with(options.id);
            auto body = [&](gui::Ui& u) {
                out = show_table_body(options, u, rows, [&](std::size_t i, TableRow& row) {
                    ++painted;
                    if (fill) {
                        fill(i, row);
                    } else {
                        // Rows count from 0 and labels from 1, so row 0 reads "1".
                        row.mono_cell(std::to_string(i + 1));
                    }
                });
            };
            if (horizontal) {
                (void)ui.horizontal(body);
            } else {
                body(ui);
            }
        });
    }
    // Read between frames, so a drag in progress is not interrupted.
    [[nodiscard]] std::optional<RowListState> state() const {
        return load_row_list_state(t.h.ctx, table_id);
    }
    [[nodiscard]] const gui::AccessNode* row_node(std::string_view label) const {
        // The first node with this label wins, and the result points into the context's log: use
        // it before drawing another frame.
        const auto& log = t.h.ctx.accessibility();
        for (const auto& n : log.nodes()) {
            if (log.text(n.label) == label) return &n;
        }
        return nullptr;
    }
};

}  // namespace ondrel::ecomp::testing
