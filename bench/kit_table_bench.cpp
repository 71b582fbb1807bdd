// bench-links: ecomp-core gui-toolkit
//
// The kit's data table per headless pass with the RTP packet columns and
// 24-point rows, 320 and 1000 points high, at 100, 10,000 and 1,000,000 rows:
// scrolled to the middle, and following the end while 50 rows arrive per
// frame. The time should not depend on the row count, and neither should the
// allocations per pass.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace {

using namespace ondrel;

struct Driver : gui::testing::Harness {
    Driver() {
        screen = {1380.0F, 1200.0F};
        ecomp::apply_theme_to_ctx(ecomp::ThemeTokens::dark_preset(), ctx);
    }
};

const std::vector<ecomp::ColumnSpec> kRtpColumns = {
    {"#", ecomp::FixedWidth{68}, true, ecomp::ColumnAlign::Right},
    {"Offset", ecomp::FixedWidth{96}, true, ecomp::ColumnAlign::Right},
    {"Seq", ecomp::FixedWidth{74}, true, ecomp::ColumnAlign::Right},
    {"RTP TS", ecomp::FixedWidth{102}, true, ecomp::ColumnAlign::Right},
    {"PT", ecomp::FixedWidth{58}},
    {"SSRC", ecomp::FixedWidth{104}},
    {"Size", ecomp::FixedWidth{82}, true, ecomp::ColumnAlign::Right},
    {"M", ecomp::FixedWidth{42}, false, ecomp::ColumnAlign::Center},
    {"Continuity", ecomp::FlexWidth{1, 120}},
};

// One packet row's nine cells, formatted as the packet table does, into stack
// buffers: the cost measured is the table's, not the formatting's. Numbers are
// zero-padded to one length, so every row count paints as many glyphs and the
// figures compare the table's own cost across row counts.
void rtp_row(std::size_t i, ecomp::TableRow& row, const ecomp::ThemeTokens& k) {
    const gui::FontId small{11.0F, gui::FontFamily::Monospace, {}};
    char buf[32];
    const auto label = [&](std::string_view text, float size, gui::Color32 colour) {
        (void)row.cell([&](gui::Ui& cell) {
            (void)cell.label_styled(text, {size, gui::FontFamily::Monospace, {}}, colour,
                                    gui::TextWrap::Elide);
        });
    };
    std::snprintf(buf, sizeof buf, "#%07zu", i + 1);
    label(buf, small.size, k.text_muted);
    std::snprintf(buf, sizeof buf, "+%09.1fms", static_cast<double>(i) * 0.137);
    row.mono_cell(buf);
    std::snprintf(buf, sizeof buf, "%05zu", i % 65536);
    label(buf, 11.5F, k.accent_strong);
    std::snprintf(buf, sizeof buf, "%010" PRIu64,
                  (static_cast<std::uint64_t>(i) * 3600U) % 4294967296U);
    row.mono_cell(buf);
    label("PT96", small.size, k.text_muted);
    label("0x1a2b3c4d", small.size, k.text_muted);
    std::snprintf(buf, sizeof buf, "%zu B", 900 + i % 500);
    row.mono_cell(buf);
    label(i % 7 == 0 ? "M" : "·", small.size, i % 7 == 0 ? k.warning : k.text_muted);
    label("OK", small.size, k.success);
}

enum class Mode { Middle, Follow };

void BM_RtpTable(benchmark::State& state) {
    const auto base = static_cast<std::size_t>(state.range(0));
    const auto height = static_cast<float>(state.range(1));
    const auto mode = static_cast<Mode>(state.range(2));
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();
    Driver d;
    ecomp::DataTableOptions o;
    o.id = gui::Id::from_text("rtsp-rtp-datatable");
    o.columns = kRtpColumns;
    o.row_height = 24.0F;
    o.max_height = height;
    o.sort = {0, ecomp::SortDirection::Ascending};
    o.selected_row = base / 2;
    o.auto_follow = mode == Mode::Follow;
    std::size_t rows = base;
    std::size_t frame = 0;
    ecomp::TableOutput out;
    const std::function<void(gui::Ui&)> build = [&](gui::Ui& ui) {
        out = ecomp::show_table_body(
            o, ui, rows, [&](std::size_t i, ecomp::TableRow& row) { rtp_row(i, row, tokens); });
    };
    const auto next = [&] {
        // Following: 50 rows arrive per frame, and every 20 frames the list
        // starts again from its base count, so the count stays near it.
        if (mode == Mode::Follow) rows = base + 50 * (++frame % 20);
        d.frame(build);
    };
    d.frame(build);
    if (mode == Mode::Middle) {
        // A wheel over the list to the middle of the rows.
        const gui::Vec2 over{300, 120};
        d.pending.emplace_back(gui::PointerMovedEvent{over});
        d.pending.emplace_back(gui::WheelEvent{{0, -static_cast<float>(base) * 12.0F}, {}});
    }
    for (int i = 0; i < 5; ++i) next();
    const std::size_t before = bench::alloc_counter.allocations.load();
    std::size_t passes = 0;
    for (auto _ : state) {
        next();
        ++passes;
    }
    state.counters["allocs_per_pass"] =
        static_cast<double>(bench::alloc_counter.allocations.load() - before) /
        static_cast<double>(passes);
    state.counters["rows_drawn"] = static_cast<double>(out.visible_end - out.first_visible_row);
    state.counters["first_row"] = static_cast<double>(out.first_visible_row);
}
BENCHMARK(BM_RtpTable)
    ->ArgNames({"rows", "height", "follow"})
    ->ArgsProduct({{100, 10000, 1000000}, {320, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
