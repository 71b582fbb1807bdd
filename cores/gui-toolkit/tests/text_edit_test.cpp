/*
 * Drives a single-line text editor with clicks, keys, typed text and input method events, and
 * checks its focus reports, its text, its undo steps and what stays in memory or on screen
 * afterwards. Input is queued on the harness and takes effect in the next frame, whose response
 * the fixture keeps. The editor is rebuilt every frame under one id, which ties focus and edit
 * state together across frames. Tests that type first give the editor focus.
 */
#include "ondrel/gui/text_edit.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include <imgui.h>

#include "ondrel/gui/imgui_scope.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::gui {
namespace {

using testing::Harness;

struct EditorFixture {
    Harness h;
    std::string text;
    Id id = Id::from_text("field");
    TextEditOptions options;
    Response r;
    // Kept apart from frame() so that a test can build the editor inside a pass of its own, next
    // to other widgets or calls.
    void build(Ui& ui) { r = ui.text_edit_singleline(text, options, id); }
    void frame() {
        h.frame([this](Ui& ui) { build(ui); });
    }
    // The first frame finds the rectangle to click, the second takes the click, and the third
    // moves past the one pass that reports gained_focus. A failed assertion here leaves this
    // helper but not the calling test.
    void focus() {
        frame();
        h.click(r.rect.center());
        frame();
        frame();
        ASSERT_TRUE(r.has_focus);
    }
};

TEST(TextEdit, EnterGivesUpFocusAndStaysInTheInput) {
    EditorFixture f;
    f.focus();
    f.h.text("rtsp://cam");
    f.frame();
    EXPECT_TRUE(f.r.changed);
    bool enter_seen = false;
    f.h.key(Key::Enter);
    f.h.frame([&](Ui& ui) {
        f.build(ui);
        // Asked after the editor has run in the same pass, so a true result shows that the editor
        // didn't swallow the key and a form around it can still react.
        enter_seen = ui.ctx().input().key_pressed(Key::Enter);
    });
    EXPECT_TRUE(f.r.lost_focus);
    EXPECT_FALSE(f.r.has_focus);
    EXPECT_TRUE(enter_seen);
    EXPECT_EQ(f.text, "rtsp://cam");
    // Lost once only.
    f.frame();
    EXPECT_FALSE(f.r.lost_focus);
    // Ctrl+Enter lets go too.
    f.focus();
    EXPECT_FALSE(f.r.gained_focus);
    f.h.key(Key::Enter, Modifiers{false, true, false, false});
    f.frame();
    EXPECT_TRUE(f.r.lost_focus);
}

TEST(TextEdit, GainedFocusIsReportedOnce) {
    EditorFixture f;
    f.frame();
    f.h.click(f.r.rect.center());
    f.frame();
    EXPECT_TRUE(f.r.gained_focus);
    f.frame();
    EXPECT_FALSE(f.r.gained_focus);
    EXPECT_TRUE(f.r.has_focus);
}

TEST(TextEdit, FocusGivenByCodeTakesTheKeysOfTheNextPass) {
    // In the root Ui, and in a popup area that first shows in the pass that
    // hands the focus over.
    for (const bool in_area : {false, true}) {
        EditorFixture f;
        bool shown = false;
        bool focus_now = false;
        auto build = [&](Ui& ui) {
            // The request is made before the editor is built in this pass, and focus_now is true
            // for this single pass, so later passes show whether the focus holds by itself.
            if (focus_now) ui.ctx().request_focus(f.id);
            if (!in_area) {
                f.build(ui);
            } else if (shown) {
                AreaOptions area;
                area.id = Id::from_text("popup");
                area.pos = {40.0F, 80.0F};
                ui.ctx().show_area(area, [&](Ui& a) { f.build(a); });
            }
        };
        // For the popup case nothing is built here, since shown is still false; the editor's first
        // appearance coincides with the focus request.
        f.h.settle(build);
        shown = true;
        focus_now = true;
        f.h.frame(build);
        focus_now = false;
        EXPECT_TRUE(f.r.has_focus) << in_area;
        f.h.text("lobby");
        f.h.frame(build);
        EXPECT_EQ(f.text, "lobby") << in_area;
        EXPECT_TRUE(f.r.changed) << in_area;
        // Handed back later, the editor keeps its cursor where it was.
        f.h.click({790.0F, 590.0F});
        f.h.frame(build);
        EXPECT_FALSE(f.r.has_focus) << in_area;
        // Queued while the editor is out of focus and processed in the pass that hands the focus
        // back. Had Home moved the cursor, the text would end up as "-2lobby".
        f.h.key(Key::Home);
        f.h.frame([&](Ui& ui) {
            ui.ctx().request_focus(f.id);
            build(ui);
        });
        f.h.text("-2");
        f.h.frame(build);
        EXPECT_EQ(f.text, "lobby-2") << in_area;
    }
}

TEST(TextEdit, ClearingKeepsAnUndoPointWhileActive) {
    EditorFixture f;
    f.focus();
    f.h.text("front door");
    f.frame();
    f.h.frame([&](Ui& ui) {
        f.build(ui);
        // Called after the editor was built in this pass, while it is still active. The frame
        // after it checks that the editor doesn't write its old text back over the cleared string.
        clear_text_with_undo(ui.ctx(), f.id, f.text);
    });
    EXPECT_EQ(f.text, "");
    f.frame();
    EXPECT_EQ(f.text, "");
    f.h.modifiers.ctrl = true;
    // The key event carries Ctrl as well as the harness state. The state is reset after the frame
    // so that it doesn't affect later input.
    f.h.key(Key::Z, f.h.modifiers);
    f.frame();
    f.h.modifiers = {};
    EXPECT_EQ(f.text, "front door");
    EXPECT_TRUE(f.r.changed);
}

TEST(TextEdit, ClearingAnInactiveEditorKeepsOneUndoStepForIt) {
    EditorFixture f;
    std::string other = "x";
    const Id other_id = Id::from_text("other");
    f.text = "garage";
    Response other_r;
    auto build = [&](Ui& ui) {
        f.build(ui);
        other_r = ui.text_edit_singleline(other, TextEditOptions{}, other_id);
    };
    f.h.settle(build);
    // The other editor holds ImGui's edit state.
    f.h.click(other_r.rect.center());
    f.h.frame(build);
    f.h.frame(build);
    f.h.frame([&](Ui& ui) {
        build(ui);
        // The field being cleared isn't the active one here, so its undo step has to be kept until
        // it is next activated.
        clear_text_with_undo(ui.ctx(), f.id, f.text);
    });
    EXPECT_EQ(f.text, "");
    // Activating the cleared field makes its kept step available; Ctrl+Z then has to bring back
    // "garage".
    f.h.click(f.r.rect.center());
    f.h.frame(build);
    f.h.frame(build);
    ASSERT_TRUE(f.r.has_focus);
    f.h.modifiers.ctrl = true;
    f.h.key(Key::Z, f.h.modifiers);
    f.h.frame(build);
    f.h.modifiers = {};
    EXPECT_EQ(f.text, "garage");
}

TEST(TextEdit, AMaskedEditorLeavesNoTextBehindWhenItLetsGo) {
    EditorFixture f;
    f.options.password = true;
    f.focus();
    f.h.text("s3cret");
    f.frame();
    EXPECT_EQ(f.text, "s3cret");
    // While the editor is active its text must be found in the retained bytes. Without this, the
    // search after the focus is lost would pass even if it looked in the wrong place.
    EXPECT_NE(retained_edit_bytes(f.h.ctx).find("s3cret"), std::string::npos);
    const auto* node = f.h.ctx.accessibility().find(f.id);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->masked);
    // Assistive tools learn that the field is masked but get no value for it.
    EXPECT_FALSE(node->value.has_value());
    // A click away from the editor takes its focus. The caller's string must survive, while the
    // edit state and the retained copy must be gone.
    f.h.click({700, 500});
    f.frame();
    f.frame();
    EXPECT_FALSE(f.r.has_focus);
    EXPECT_EQ(f.text, "s3cret");
    EXPECT_FALSE(holds_edit_state(f.h.ctx, f.id));
    EXPECT_EQ(retained_edit_bytes(f.h.ctx).find("s3cret"), std::string::npos);
    for (const auto& line : f.h.ctx.shape_log().describe())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST(TextEdit, ThePreeditOfAnInputMethodIsShownUnderlined) {
    EditorFixture f;
    f.focus();
    // Characters the toolkit's own fonts have (Latin-1).
    f.h.preedit("kaméra");
    f.frame();
    EXPECT_EQ(ime_preedit(f.h.ctx, f.id), "kaméra");
    // The composition may be in any of the logged shapes, so one matching line is enough.
    bool shown = false;
    for (const auto& line : f.h.ctx.shape_log().describe())
        shown = shown || line.find("kaméra") != std::string::npos;
    EXPECT_TRUE(shown);
    // Committed: the text takes it and the composition is gone.
    f.h.pending.emplace_back(ImeEvent{ImeEvent::Kind::Commit, "kaméra"});
    f.frame();
    EXPECT_EQ(f.text, "kaméra");
    EXPECT_EQ(ime_preedit(f.h.ctx, f.id), "");
}

// The texture corners of the vertices drawn in `colour` in the last frame.
std::vector<std::pair<float, float>> uvs_in(Context& ctx, Color32 colour) {
    // One entry per vertex with repeats kept, so a glyph drawn as a quad counts four times.
    // Callers rely on this to count characters.
    std::vector<std::pair<float, float>> out;
    const ImDrawData* dd = ctx.draw_data();
    for (int l = 0; l < dd->CmdListsCount; ++l) {
        for (const ImDrawVert& v : dd->CmdLists[l]->VtxBuffer) {
            if (v.col == to_imgui(colour)) out.emplace_back(v.uv.x, v.uv.y);
        }
    }
    return out;
}

// Selected text is drawn over ImGui's own selection in the colour for text on
// the selection fill; a masked editor draws its mask there, never its text.
TEST(TextEdit, SelectedTextDrawsInTheSelectionStrokeColourOverItsFill) {
    // Vertices are told apart by colour alone, so the fill, the text on it and the ordinary text
    // colour set below must all differ.
    const Color32 fill = Color32::from_hex(0x4353FF);
    const Color32 on_fill = Color32::from_hex(0xFFFFFE);
    for (const bool masked : {false, true}) {
        EditorFixture f;
        Style style = *f.h.ctx.style();
        style.visuals.selection.bg_fill = fill;
        style.visuals.selection.stroke.color = on_fill;
        style.visuals.override_text_color = Color32::from_hex(0x17191F);
        f.h.ctx.set_style(std::make_shared<const Style>(style));
        f.options.password = masked;
        f.options.frame = false;  // a focused frame is stroked in that colour too
        f.text = "s3cret";
        f.focus();
        // Proves that nothing else uses the colour before the selection exists, so the vertices
        // counted later come from the selected text.
        EXPECT_TRUE(uvs_in(f.h.ctx, on_fill).empty()) << "nothing selected yet";
        f.h.modifiers.ctrl = true;
        f.h.key(Key::A, f.h.modifiers);
        f.frame();
        f.h.modifiers.ctrl = false;
        // Ctrl+A was handled in the frame before; this one draws with the selection in place, and
        // its vertices are the ones examined.
        f.frame();
        const auto drawn = uvs_in(f.h.ctx, on_fill);
        // Six characters, four corners each.
        EXPECT_EQ(drawn.size(), 24U) << "masked " << masked;
        EXPECT_FALSE(uvs_in(f.h.ctx, fill).empty()) << "the fill under it";
        // The mask's glyph is "*" in every baked font.
        std::set<std::pair<float, float>> star;
        {
            // ImGui::GetIO works on the current context, so the harness's context has to be in
            // scope before the fonts are read.
            ImGuiScope scope(f.h.ctx.imgui());
            for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
                // The lookup without fallback gives null for a font that lacks "*". A substitute
                // glyph would add corners that don't belong to the mask.
                const ImFontGlyph* g = font->FindGlyphNoFallback('*');
                if (g == nullptr) continue;
                for (const float u : {g->U0, g->U1}) {
                    for (const float v : {g->V0, g->V1}) star.emplace(u, v);
                }
            }
        }
        // Corners are matched exactly, as glyph vertices carry the font's own texture coordinates.
        // Masked, all 24 must be stars; unmasked, none may be, because "s3cret" contains no "*".
        const auto stars = static_cast<std::size_t>(std::count_if(
            drawn.begin(), drawn.end(), [&](const auto& uv) { return star.contains(uv); }));
        EXPECT_EQ(stars, masked ? drawn.size() : 0U) << "masked " << masked;
    }
}

}  // namespace
}  // namespace ondrel::gui
