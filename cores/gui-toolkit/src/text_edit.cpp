#include "ondrel/gui/text_edit.hpp"

#include <cstring>
#include <vector>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "context_state.hpp"
#include "ondrel/gui/imgui_scope.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gui {
namespace {

ImGuiID folded(Id id) {
    return static_cast<ImGuiID>(id.value() ^ (id.value() >> 32U));
}

// The ImGui id of the editor widget made for `id`.
ImGuiID editor_imgui_id(Id id) {
    return ImHashStr("##edit", 0, folded(id));
}

Id pending_undo_id(Id editor) {
    return editor.with("undo-point");
}
Id preedit_id(Id editor) {
    return editor.with("ime-preedit");
}

std::vector<ImWchar> to_wide(std::string_view text) {
    std::vector<ImWchar> wide(text.size() + 1);
    const int n = ImTextStrFromUtf8(wide.data(), static_cast<int>(wide.size()), text.data(),
                                    text.data() + text.size());
    wide.resize(static_cast<std::size_t>(n));
    return wide;
}

// Pushes "insert `chars` at 0" onto the editor's undo stack, the record its
// own delete of the whole text would leave. Older history gives way when the
// stack is full; a text longer than the whole stack keeps no undo.
void push_reinsert_undo(ImGuiInputTextState& state, const std::vector<ImWchar>& chars) {
    auto& u = state.Stb.undostate;
    const int n = static_cast<int>(chars.size());
    if (n == 0 || n > STB_TEXTEDIT_UNDOCHARCOUNT) return;
    u.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
    u.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
    if (u.undo_point >= STB_TEXTEDIT_UNDOSTATECOUNT ||
        u.undo_char_point + n > STB_TEXTEDIT_UNDOCHARCOUNT) {
        u.undo_point = 0;
        u.undo_char_point = 0;
    }
    auto& rec = u.undo_rec[u.undo_point++];
    rec.where = 0;
    rec.insert_length = n;
    rec.delete_length = 0;
    rec.char_storage = u.undo_char_point;
    std::memcpy(&u.undo_char[u.undo_char_point], chars.data(), sizeof(ImWchar) * chars.size());
    u.undo_char_point += n;
}

template <class T>
void wipe(ImVector<T>& v) {
    if (v.Data != nullptr) std::memset(v.Data, 0, sizeof(T) * static_cast<std::size_t>(v.Capacity));
    v.clear();
}

// ImGui keeps the last edited field's text (and its text at activation) until
// another field is edited; a secret must not linger there.
void wipe_state(ImGuiInputTextState& state) {
    wipe(state.TextW);
    wipe(state.TextA);
    wipe(state.InitialTextA);
    std::memset(&state.Stb, 0, sizeof state.Stb);
    state.CurLenA = 0;
    state.CurLenW = 0;
    state.TextAIsValid = false;
    state.ID = 0;
}

// ImGui draws selected text in the text colour over the selection fill, which
// in a light theme reads at about 3:1. The selection is drawn again on top:
// the fill, then the selected characters in the selection's stroke colour
// (the colour for text on the fill). A masked editor gets its mask again,
// never its text.
void draw_selection_over(const ImGuiInputTextState& state, Vec2 text_origin, bool masked,
                         const Selection& selection) {
    const int cur_len = std::clamp(state.CurLenW, 0, state.TextW.Size);
    const int a = std::clamp(std::min(state.Stb.select_start, state.Stb.select_end), 0, cur_len);
    const int b = std::clamp(std::max(state.Stb.select_start, state.Stb.select_end), 0, cur_len);
    if (a >= b) return;
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const ImWchar* w = state.TextW.Data;
    // Advances as ImGui lays the line out: one mask glyph per character when
    // masked.
    const auto advance = [&](ImWchar c) {
        return font->GetCharAdvance(masked ? static_cast<ImWchar>('*') : c) * size / font->FontSize;
    };
    float x0 = 0.0F;
    for (int i = 0; i < a; ++i) x0 += advance(w[i]);
    float x1 = x0;
    for (int i = a; i < b; ++i) x1 += advance(w[i]);
    const ImVec2 origin(text_origin.x - state.ScrollX, text_origin.y);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The same band as ImGui's own selection.
    dl->AddRectFilled(ImVec2(origin.x + x0, origin.y - 1.0F),
                      ImVec2(origin.x + x1, origin.y + size + 2.0F), to_imgui(selection.bg_fill));
    std::string selected;
    if (masked) {
        selected.assign(static_cast<std::size_t>(b - a), '*');
    } else {
        selected.resize(static_cast<std::size_t>(b - a) * 3 + 1);
        const int n =
            ImTextStrToUtf8(selected.data(), static_cast<int>(selected.size()), w + a, w + b);
        selected.resize(static_cast<std::size_t>(n));
    }
    dl->AddText(font, size, ImVec2(origin.x + x0, origin.y), to_imgui(selection.stroke.color),
                selected.data(), selected.data() + selected.size());
}

}  // namespace

void clear_text_with_undo(Context& ctx, Id editor, std::string& text) {
    ImGuiScope scope(ctx.imgui());
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiInputTextState& state = g.InputTextState;
    if (state.ID == editor_imgui_id(editor) && state.TextW.Size > 0) {
        const std::vector<ImWchar> old(state.TextW.Data, state.TextW.Data + state.CurLenW);
        push_reinsert_undo(state, old);
        state.TextW[0] = 0;
        if (state.TextA.Size > 0) state.TextA[0] = 0;
        state.CurLenW = 0;
        state.CurLenA = 0;
        state.Stb.cursor = state.Stb.select_start = state.Stb.select_end = 0;
    } else if (!text.empty()) {
        // Not the editor ImGui keeps state for: one undo step waits here until
        // the editor is next activated.
        ctx.insert_temp<std::string>(pending_undo_id(editor), text);
    }
    text.clear();
}

std::string ime_preedit(const Context& ctx, Id editor) {
    return ctx.get_temp<std::string>(preedit_id(editor)).value_or(std::string());
}

bool holds_edit_state(const Context& ctx, Id editor) {
    ImGuiScope scope(ctx.imgui());
    return ImGui::GetCurrentContext()->InputTextState.ID == editor_imgui_id(editor);
}

std::string retained_edit_bytes(const Context& ctx) {
    ImGuiScope scope(ctx.imgui());
    const ImGuiInputTextState& st = ImGui::GetCurrentContext()->InputTextState;
    std::string bytes;
    if (st.TextA.Data != nullptr)
        bytes.append(st.TextA.Data, static_cast<std::size_t>(st.TextA.Capacity));
    if (st.InitialTextA.Data != nullptr)
        bytes.append(st.InitialTextA.Data, static_cast<std::size_t>(st.InitialTextA.Capacity));
    // Wide buffers as their low bytes, enough to find ASCII text.
    auto narrow = [&bytes](const ImWchar* w, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(w[i] & 0xFFU));
    };
    if (st.TextW.Data != nullptr)
        narrow(st.TextW.Data, static_cast<std::size_t>(st.TextW.Capacity));
    narrow(st.Stb.undostate.undo_char, STB_TEXTEDIT_UNDOCHARCOUNT);
    return bytes;
}

Response Ui::text_edit_singleline(std::string& text, const TextEditOptions& options, Id id) {
    const auto& st = *style_;
    const FontId font = options.font.value_or(st.font_for(TextStyle::Body));
    const Vec2 size{options.desired_width, font.size + 2.0F * options.margin.y};
    const Rect r = allocate_space(size);
    Sense sense{true, false, true};
    sense.activates_on_keys = false;
    Response resp = interact(r, id, sense);
    if (options.frame && is_rect_visible(r)) {
        const auto& v = st.visuals;
        const Stroke stroke = resp.has_focus ? v.selection.stroke : v.widgets.inactive.bg_stroke;
        painter().rect(r, v.widgets.inactive.corner_radius, v.text_edit_bg_color, stroke,
                       StrokeKind::Inside);
    }

    // The composition in progress, from this pass's input-method events.
    const bool focused_before = ctx_->has_focus(id) && enabled_;
    if (focused_before && !options.password) {
        const auto events = ctx_->input().events();
        for (std::size_t i = 0; i < events.size(); ++i) {
            const auto* ime = std::get_if<ImeEvent>(&events[i]);
            if (ime == nullptr || ctx_->input().is_consumed(i)) continue;
            if (ime->kind == ImeEvent::Kind::Preedit && !ime->text.empty()) {
                ctx_->insert_temp<std::string>(preedit_id(id), ime->text);
            } else {
                ctx_->write_memory([&](Memory& m) { m.remove_temp<std::string>(preedit_id(id)); });
            }
        }
    } else {
        ctx_->write_memory([&](Memory& m) { m.remove_temp<std::string>(preedit_id(id)); });
    }

    auto& s = ctx_->state();
    ImGuiScope scope(s.imgui);
    s.begin_layer_window(layer_, Rect{{0.0F, 0.0F}, s.raw.screen_size});
    const Rect clip = clip_.intersect(Rect{{0.0F, 0.0F}, s.raw.screen_size});
    ImGui::PushClipRect(to_imgui(clip.min), to_imgui(clip.max), false);
    std::uint16_t font_index = 0;
    const FontEntry& entry = s.font_entry(font, &font_index);
    ImFont* im_font = entry.font;
    // The editor draws through ImGui, which cannot be handed a rewritten
    // text: its glyphs are only queued (a masked text draws none of its own).
    (void)s.note_text(options.hint, entry, nullptr);
    if (!options.password) (void)s.note_text(text, entry, nullptr);
    ImGui::PushFont(im_font);
    ImGui::SetWindowFontScale(font.size / im_font->FontSize);
    const Color32 text_color = options.text_color.value_or(st.visuals.text_color());
    const Color32 hint_color = options.hint_color.value_or(st.visuals.weak_text_color_or_default());
    ImGui::PushStyleColor(ImGuiCol_Text,
                          to_imgui(enabled_ ? text_color : text_color.gamma_multiply(0.5F)));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, to_imgui(hint_color));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, to_imgui(st.visuals.selection.bg_fill));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, to_imgui(options.margin));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0F);
    ImGui::SetCursorScreenPos(to_imgui(r.min));
    ImGui::SetNextItemWidth(r.width());
    ImGui::PushOverrideID(folded(id));
    const ImGuiID imgui_id = ImGui::GetID("##edit");
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool want_focus = ctx_->has_focus(id) && enabled_;
    const ImGuiID saved_nav_input = g.NavActivateInputId;
    const ImGuiActivateFlags saved_nav_flags = g.NavActivateFlags;
    bool activate_now = false;
    if (want_focus && g.ActiveId != imgui_id) {
        // A press on the editor activates it by itself. Any other focus is
        // handed over as a keyboard activation within this call: ImGui's own
        // focus request would wait a frame, or be dropped in a window that
        // appeared in this one, and the keys typed meanwhile would be lost.
        const ImGuiIO& io = ImGui::GetIO();
        const bool pressed_here =
            io.MouseClicked[0] && r.contains(Vec2{io.MousePos.x, io.MousePos.y});
        if (!pressed_here) {
            g.NavActivateInputId = imgui_id;
            g.NavActivateFlags |= ImGuiActivateFlags_TryToPreserveState;
            activate_now = true;
        }
        ctx_->request_repaint();
    } else if (!want_focus && g.ActiveId == imgui_id) {
        ImGui::ClearActiveID();
    }
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_None;
    if (options.password) flags |= ImGuiInputTextFlags_Password;
    if (!options.interactive || !enabled_) flags |= ImGuiInputTextFlags_ReadOnly;
    s.clipboard_buffer.assign(options.hint);
    const bool edited =
        ImGui::InputTextWithHint("##edit", s.clipboard_buffer.c_str(), &text, flags);
    if (activate_now) {
        g.NavActivateInputId = saved_nav_input;
        g.NavActivateFlags = saved_nav_flags;
    }
    const bool active = ImGui::IsItemActive();
    const bool deactivated = ImGui::IsItemDeactivated();
    if (active && g.InputTextState.ID == imgui_id && g.InputTextState.HasSelection())
        draw_selection_over(g.InputTextState, r.min + options.margin, options.password,
                            st.visuals.selection);
    ImGui::PopID();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);
    ImGui::SetWindowFontScale(1.0F);
    ImGui::PopFont();
    ImGui::PopClipRect();
    ImGui::End();

    ImGuiInputTextState& state = g.InputTextState;
    if (active && state.ID == imgui_id) {
        // An undo point written while another field held ImGui's one edit
        // state joins this editor's history once it is active again.
        if (auto pending = ctx_->get_temp<std::string>(pending_undo_id(id))) {
            push_reinsert_undo(state, to_wide(*pending));
            ctx_->write_memory([&](Memory& m) { m.remove_temp<std::string>(pending_undo_id(id)); });
        }
    }
    if ((options.password || options.secret) && !active && state.ID == imgui_id) wipe_state(state);

    s.editor_ids.push_back(id);
    if (active && enabled_) {
        s.active_editor = id;
        ctx_->request_focus(id);
        s.output.text_input_active = true;
        s.output.ime_rect = r;
    } else if (deactivated) {
        // Enter gives the focus up; the key itself stays in the input so the
        // caller can tell a submit from a click elsewhere.
        ctx_->surrender_focus(id);
    }
    resp.has_focus = ctx_->has_focus(id);
    resp.gained_focus = resp.has_focus && s.seen_focus_prev != id;
    resp.lost_focus = !resp.has_focus && s.seen_focus_prev == id;
    if (edited) resp.mark_changed();

    const std::string preedit = resp.has_focus ? ime_preedit(*ctx_, id) : std::string();
    if (!preedit.empty() && is_rect_visible(r)) {
        // ImGui shows no composition, so it is drawn after the text, underlined.
        const Galley shown = ctx_->layout(text, font, TextWrap::None, INFINITY);
        const float x =
            std::min(r.min.x + options.margin.x + shown.size.x, r.max.x - options.margin.x);
        Painter p = painter().with_clip_rect(clip_.intersect(r));
        const Rect pr = p.text({x, r.center().y}, Align2::left_center(), preedit, font, text_color);
        p.hline(pr.min.x, pr.max.x, pr.max.y, Stroke{1.0F, text_color});
    }

    const std::string_view label = options.label.empty() ? options.hint : options.label;
    record({id, Role::TextInput, label, std::string_view(text), enabled_, options.password,
            options.invalid, options.description, r});
    return resp;
}

}  // namespace ondrel::gui
