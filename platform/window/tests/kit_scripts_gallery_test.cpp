#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/ecomp/data_table.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::window {
namespace {

using ecomp::FixedWidth;
using ecomp::FlexWidth;

const std::vector<ecomp::ColumnSpec> kColumns = {
    {"Script", FixedWidth{96}},
    {"Text", FlexWidth{1, 150}},
    {"Monospace", FlexWidth{1, 150}},
};

struct Sample {
    const char* script;
    const char* text;
};
// User text as a camera, a capture or a server may hand it over.
const std::vector<Sample> kSamples = {
    {"Chinese", "前门摄像头 · 主码流"},
    {"Japanese", "カメラの設定を開く"},
    {"Korean", "카메라 연결 실패"},
    {"Cyrillic", "Камера-2.pcap"},
    {"Greek", "Κάμερα εισόδου"},
    {"Digits", "٠١٢٣٤٥ 0123456789"},
    {"Emoji", "rtsp \xF0\x9F\x93\xB7 cam"},
    {"Bad byte", "bad \xFF byte"},
};

// A data table whose cells carry text in many scripts, in proportional and
// monospace text, dark on the left and light on the right
// (build/ci/screenshots/kit_scripts_table.png).
TEST(KitScriptsGallery, MixedScriptCellsDrawTheirOwnGlyphsInBothThemes) {
    if (!testing::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    testing::Xvfb server;
    ASSERT_TRUE(server.running());
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ondrel-kit-scripts-" + std::to_string(::getpid()));
    auto opened = testing::open_gallery_window("Ondrel kit scripts", {1120, 300}, dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& window = **opened;
    const auto table = [&](gui::Ui& ui, const ecomp::ThemeTokens& tokens) {
        (void)ecomp::show_with_scoped_theme(ui, tokens, [&](gui::Ui& half) {
            half.painter().rect_filled(half.max_rect().expand(12.0F), {}, tokens.background);
            ecomp::DataTableOptions o;
            o.id = gui::Id::from_text(tokens.dark ? "scripts-dark" : "scripts-light");
            o.columns = kColumns;
            o.row_height = 26;
            o.striped = true;
            (void)ecomp::show_table_body(o, half, kSamples.size(),
                                         [&](std::size_t i, ecomp::TableRow& row) {
                                             row.muted_cell(kSamples[i].script);
                                             row.text_cell(kSamples[i].text);
                                             row.mono_cell(kSamples[i].text);
                                         });
        });
    };
    // The frames met the glyphs, and the last drew them from the background
    // bake: from then on the atlas stays as it is.
    testing::run_themed_halves(window, table);
    const auto builds = window.ctx().font_atlas_info().builds;
    testing::run_themed_halves(window, table);
    window.ctx().build_fonts();
    EXPECT_EQ(window.ctx().font_atlas_info().builds, builds) << "settled after one bake";

    // The shape log names each cell's characters: a covered one is never the
    // box, the emoji is, the bad byte is U+FFFD where a font has it.
    const auto& log = window.ctx().shape_log();
    std::size_t cells = 0;
    for (const auto& layer : log.layers()) {
        for (const auto& clipped : layer.shapes) {
            const auto* t = std::get_if<gui::TextShape>(&clipped.shape);
            if (t == nullptr) continue;
            const std::string_view drawn = log.text(t->text);
            const gui::FontId font{t->font_size, t->family, {}};
            for (const Sample& sample : kSamples) {
                // As it should draw: bad bytes as U+FFFD, what no font of
                // the family has (U+FFFD among them) as the box.
                std::string expected;
                bool boxed = false;
                for (const char32_t c : text::decode_utf8_code_points(sample.text)) {
                    const bool has = c < 0x80 || window.ctx().family_has_glyph(font, c);
                    boxed = boxed || !has;
                    text::append_utf8(expected, has ? c : gui::kMissingGlyphBox);
                }
                if (drawn != expected) continue;
                ++cells;
                auto missing = window.ctx().missing_glyphs(drawn, font);
                std::erase(missing, gui::kMissingGlyphBox);
                EXPECT_TRUE(missing.empty()) << drawn;
                const std::string_view script = sample.script;
                // The emoji is beyond what the atlas keeps; the letters are in
                // the kit's faces; the rest depends on the faces' coverage,
                // which `expected` followed.
                if (script == "Emoji") {
                    EXPECT_TRUE(boxed);
                } else if (script != "Digits" && script != "Bad byte") {
                    EXPECT_FALSE(boxed) << drawn;
                }
            }
        }
    }
    // Every sample in two columns on both sides.
    EXPECT_EQ(cells, kSamples.size() * 4);
    testing::save_gallery_shot(window.last_frame(), "kit_scripts_table.png");
}

}  // namespace
}  // namespace ondrel::window
