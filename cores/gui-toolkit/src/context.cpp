/*
 * Puts a thin public face on one heap-allocated State. Construction creates an ImGui context of
 * its own, connects the clipboard and keys to the state and installs a first atlas; the
 * constructor and destructor both put back the ImGui context that was current before. Style calls
 * that name no theme resolve the active one and go through the per-theme calls. Window requests
 * gather in the state's output, where text copied inside ImGui lands too.
 */
#include "ondrel/gui/context.hpp"

#include <string>
#include <utility>

#include "context_state.hpp"
#include "ondrel/gui/imgui_scope.hpp"

// The context's life, style, repaint requests, logs and window requests; the
// frame pass, interaction, layers and popups, and the input frame have files
// of their own.

namespace ondrel::gui {

namespace {

const char* clipboard_get(void* user_data) {
    auto& s = *static_cast<Context::State*>(user_data);
    // ImGui gets a bare pointer, so the text is kept in the state; it holds until the next read
    // replaces it. Without a source the clipboard reads as empty.
    s.clipboard_buffer = s.clipboard_source ? s.clipboard_source() : std::string();
    return s.clipboard_buffer.c_str();
}

void clipboard_set(void* user_data, const char* text) {
    auto& s = *static_cast<Context::State*>(user_data);
    // Shares its slot with copy_text, so the later of the two calls wins. Null text is stored as
    // an empty string.
    s.output.copied_text = text != nullptr ? text : "";
}

void map_keys(ImGuiIO& io) {
    const std::pair<ImGuiKey_, Key> map[] = {
        {ImGuiKey_Tab, Key::Tab},
        {ImGuiKey_LeftArrow, Key::ArrowLeft},
        {ImGuiKey_RightArrow, Key::ArrowRight},
        {ImGuiKey_UpArrow, Key::ArrowUp},
        {ImGuiKey_DownArrow, Key::ArrowDown},
        {ImGuiKey_PageUp, Key::PageUp},
        {ImGuiKey_PageDown, Key::PageDown},
        {ImGuiKey_Home, Key::Home},
        {ImGuiKey_End, Key::End},
        {ImGuiKey_Insert, Key::Insert},
        {ImGuiKey_Delete, Key::Delete},
        {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Space, Key::Space},
        {ImGuiKey_Enter, Key::Enter},
        {ImGuiKey_Escape, Key::Escape},
        {ImGuiKey_KeyPadEnter, Key::Enter},
        {ImGuiKey_A, Key::A},
        {ImGuiKey_C, Key::C},
        {ImGuiKey_V, Key::V},
        {ImGuiKey_X, Key::X},
        {ImGuiKey_Y, Key::Y},
        {ImGuiKey_Z, Key::Z},
    };
    // ImGui looks a key up by the number stored here, so its key-down array has to be indexed by
    // Key. Both Enter keys map to Key::Enter, so one press counts as either for ImGui.
    for (const auto& [imgui_key, key] : map) io.KeyMap[imgui_key] = static_cast<int>(key);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

Context::Context() : state_(std::make_unique<State>()) {
    auto& s = *state_;
    IMGUI_CHECKVERSION();
    // CreateContext makes the new context current when there was none, so the earlier value, null
    // included, is kept and put back at the end.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    s.imgui = ImGui::CreateContext();
    {
        // The IO and style calls below act on whichever context is current, so this one must be
        // current while they run.
        ImGuiScope scope(s.imgui);
        auto& io = ImGui::GetIO();
        // Null names keep ImGui from reading or writing its settings and log files.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        // Promises that the renderer applies each draw command's vertex offset, which lets one
        // draw list pass 65,535 vertices with 16-bit indices. A renderer that ignored the offset
        // would draw the wrong vertices.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        // The clipboard callbacks cast this back to State. The state sits on the heap behind a
        // unique_ptr, so its address stays the same.
        io.ClipboardUserData = &s;
        io.GetClipboardTextFn = clipboard_get;
        io.SetClipboardTextFn = clipboard_set;
        map_keys(io);
        // A held key repeats by the platform's repeat events alone, each a
        // press of its own, so that it stops with its release.
        io.KeyRepeatDelay = FLT_MAX;
        // Makes text measurable before the first frame, and leaves fonts_dirty set so that the
        // next ensure_fonts outside a frame bakes the real definitions.
        s.build_fonts();
        ImGui::GetStyle().FrameRounding = 0.0F;
    }
    ImGui::SetCurrentContext(previous);
}

Context::~Context() {
    if (state_->imgui != nullptr) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::DestroyContext(state_->imgui);
        // If the destroyed context was the current one, the saved pointer now dangles, so null is
        // set instead.
        ImGui::SetCurrentContext(previous == state_->imgui ? nullptr : previous);
    }
}

// ---------------------------------------------------------------------------
// Repaint

const std::shared_ptr<RepaintScheduler>& Context::repaint_scheduler() const {
    return state_->repaint;
}
void Context::request_repaint() {
    state_->repaint->request_repaint();
}
void Context::request_repaint_after(std::chrono::nanoseconds delay) {
    state_->repaint->request_repaint_after(delay);
}

// ---------------------------------------------------------------------------
// Style

std::shared_ptr<const Style> Context::style() const {
    return style_of(active_theme());
}
void Context::set_style(std::shared_ptr<const Style> style) {
    // The theme is resolved at the time of the call. With the default Dark preference only the
    // dark style is replaced, and a later switch to Light shows the light style as it was.
    set_style_of(active_theme(), std::move(style));
}
std::shared_ptr<const Style> Context::style_of(Theme theme) const {
    // The caller shares ownership, so a style it holds stays alive after another takes its place.
    return theme == Theme::Dark ? state_->dark_style : state_->light_style;
}
void Context::set_style_of(Theme theme, std::shared_ptr<const Style> style) {
    (theme == Theme::Dark ? state_->dark_style : state_->light_style) = std::move(style);
}
ThemePreference Context::theme_preference() const {
    return state_->preference;
}
void Context::set_theme_preference(ThemePreference preference) {
    state_->preference = preference;
}
Theme Context::system_theme() const {
    return state_->system_theme;
}
void Context::set_system_theme(Theme theme) {
    // Shows only while the preference is neither Dark nor Light; until then the value is just
    // kept.
    state_->system_theme = theme;
}
Theme Context::active_theme() const {
    return state_->active_theme();
}
TextOptions Context::text_options(Theme theme) const {
    return theme == Theme::Dark ? state_->dark_text_options : state_->light_text_options;
}
void Context::set_text_options(Theme theme, TextOptions options) {
    (theme == Theme::Dark ? state_->dark_text_options : state_->light_text_options) = options;
}

// ---------------------------------------------------------------------------
// Logs and window requests

const ShapeLog& Context::shape_log() const {
    return state_->shapes;
}
ShapeLog& Context::shape_log_mut() {
    return state_->shapes;
}
const AccessibilityLog& Context::accessibility() const {
    return state_->accessibility;
}
void Context::record_widget(const WidgetInfo& info, std::optional<bool> selected) {
    // Focus is read from the working copy of the running pass. A widget without an id is never
    // reported as focused; otherwise it could match the empty id that stands for no focus.
    state_->accessibility.record(info, !info.id.is_none() && state_->now.focused == info.id,
                                 selected);
}

void Context::announce_text_change(Id id, bool enabled, std::string_view previous,
                                   std::string_view current, std::string_view hint) {
    state_->accessibility.announce_text_change(id, enabled, previous, current, hint);
}

void Context::send_command(WindowCommand command) {
    state_->output.commands.push_back(command);
}
void Context::add_window_drag_area(Rect rect) {
    state_->output.drag_areas.push_back(rect);
}
void Context::set_cursor(CursorIcon cursor) {
    // Unlike commands and drag areas, which add up, the last cursor set wins.
    state_->output.cursor = cursor;
}
void Context::copy_text(std::string text) {
    state_->output.copied_text = std::move(text);
}
void Context::open_url(std::string url) {
    state_->output.open_urls.push_back(std::move(url));
}
void Context::set_clipboard_source(std::function<std::string()> source) {
    state_->clipboard_source = std::move(source);
}

ImDrawData* Context::draw_data() {
    // Points into the state, so it must not be used after the context is gone.
    return &state_->draw_data;
}
ImGuiContext* Context::imgui() const {
    return state_->imgui;
}

}  // namespace ondrel::gui
