#pragma once

#include <imgui.h>

namespace ondrel::gui {

// ImGui keeps its current context in a process global; every call into ImGui
// goes through this guard so that the one context we were given is current and
// the caller's choice is put back afterwards.
class ImGuiScope {
  public:
    explicit ImGuiScope(ImGuiContext* ctx) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(ctx);
    }
    ~ImGuiScope() { ImGui::SetCurrentContext(previous_); }
    ImGuiScope(const ImGuiScope&) = delete;
    ImGuiScope& operator=(const ImGuiScope&) = delete;

  private:
    ImGuiContext* previous_;
};

inline ImU32 to_imgui(ondrel::gui::Color32 c) {
    const auto u = c.to_unmultiplied();
    return IM_COL32(u.r, u.g, u.b, u.a);
}

inline ImVec2 to_imgui(ondrel::gui::Vec2 v) {
    return {v.x, v.y};
}

}  // namespace ondrel::gui
