// The drop overlay's hint: a file name too long for the window is cut in its
// middle, its extension kept, so that the hint's card stays inside.
#include "drop_hint.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ondrel/application/status_texts.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/shape.hpp"
#include "shell_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

TEST(DropHint, CutsTheStemInItsMiddleAndKeepsTheExtension) {
    const struct {
        std::string_view name;
        std::size_t keep;
        std::string_view cut;
    } cases[] = {
        {"warehouse-dock.pcapng", 8, "ware…dock.pcapng"},
        {"warehouse-dock.pcapng", 7, "ware…ock.pcapng"},  // the head takes the odd one
        {"warehouse-dock.pcapng", 14, "warehouse-dock.pcapng"},
        {"warehouse-dock.pcapng", 0, "….pcapng"},
        {"trace.2024-05-01.odsession", 6, "tra…-01.odsession"},  // the last dot's part
        {"no-extension-at-all", 6, "no-…all"},
        {".profile-of-the-camera", 4, ".p…ra"},  // a leading dot starts none
        // Past twelve characters the end of a name is not an extension.
        {"capture.from-the-east-gate-camera", 4, "ca…ra"},
        // Whole characters only: no UTF-8 sequence is split.
        {"Überwachung-Einfahrt-Nord.pcap", 4, "Üb…rd.pcap"},
        {"倉庫搬入口カメラ第二ゲート.pcap", 5, "倉庫搬…ート.pcap"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cut_file_name(c.name, c.keep), c.cut) << c.name << " " << c.keep;
    }
}

TEST(DropHint, KeepsTheMostOfTheNameThatFits) {
    const std::string_view name = "camera-14-east-gate-loading-dock.pcapng";
    const auto within = [](std::size_t bytes) {
        return [bytes](std::string_view s) { return s.size() <= bytes; };
    };
    EXPECT_EQ(fitting_file_name(name, within(100)), name);
    // "…" is three bytes: 20 bytes leave 10 characters of the stem.
    EXPECT_EQ(fitting_file_name(name, within(20)), "camer…-dock.pcapng");
    EXPECT_EQ(fitting_file_name(name, within(2)), "….pcapng");  // the least it shows
}

// The longest name a camera export writes, dragged over the smallest window
// in English and in German: the card is inside the overlay and its text names
// the file's start and its extension.
TEST(DropHint, TheCardFitsTheSmallestWindow) {
    const std::string name =
        "2024-05-01T10-15-00_warehouse-loading-dock-camera-14-east-gate_rtsp-session-capture_"
        "full-handshake-and-media-with-digest-authentication.pcapng";
    for (const std::string_view language : {"en", "de"}) {
        ShellFixture f;
        f.h.screen = {980.0F, 620.0F};
        ecomp::set_language(f.h.ctx, application::parse_language_code(language));
        f.draft.show_startup = false;
        f.hovered = name;
        f.frames(3);
        const gui::ShapeLog& log = f.h.ctx.shape_log();
        // The veil first, the card's outline last.
        std::vector<gui::Rect> rects;
        std::string hint;
        for (const auto& layer : log.layers()) {
            if (layer.layer.id != gui::Id::from_text("ondrel-drop-overlay")) continue;
            for (const auto& s : layer.shapes) {
                if (const auto* r = std::get_if<gui::RectShape>(&s.shape)) {
                    rects.push_back(r->rect);
                } else if (const auto* t = std::get_if<gui::TextShape>(&s.shape)) {
                    hint = log.text(t->text);
                }
            }
        }
        ASSERT_GE(rects.size(), 2U) << language;
        const gui::Rect overlay = rects.front();
        const gui::Rect card = rects.back();
        EXPECT_GE(card.min.x, overlay.min.x + 16.0F) << language;
        EXPECT_LE(card.max.x, overlay.max.x - 16.0F) << language;
        EXPECT_NE(hint.find("2024-05-01T10"), std::string::npos) << hint;
        EXPECT_NE(hint.find("\u2026"), std::string::npos) << hint;
        EXPECT_NE(hint.find("authentication.pcapng"), std::string::npos) << hint;
        EXPECT_NE(hint.find(".odsession"), std::string::npos) << hint;  // the template's own
    }
}

}  // namespace
}  // namespace ondrel::shell::testing
