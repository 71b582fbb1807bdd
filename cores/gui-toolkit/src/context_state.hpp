#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "atlas_bake.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/fonts.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gui {

struct PointerAction {
    Vec2 pos;
    PointerButton button = PointerButton::Primary;
    bool pressed = false;
    Id top;      // the widget the point hits, by last frame's widgets
    Id claimed;  // the widget that took the press in this pass
};

struct InteractionState {
    Id pressed_id;
    Vec2 press_origin;
    double press_time = 0.0;
    bool is_drag = false;
    Id last_click_id;
    double last_click_time = -1.0;
    Vec2 last_click_pos;
    Id focused;
    Id open_popup;
    std::optional<Vec2> pointer_pos;
    bool buttons_down[3] = {false, false, false};
    bool keys_down[static_cast<int>(Key::Count)] = {};
    double last_time = -1.0;
};

struct WidgetRecord {
    Id id;
    Rect rect;  // already clipped
    LayerId layer;
    Sense sense;
    std::uint32_t rank = 0;  // paint order of the layer: higher is on top
};

struct AreaRecord {
    LayerId layer;
    Rect rect;
    std::uint32_t rank = 0;  // as for widgets
};

struct ModalRecord {
    Id id;
    Rect rect;  // what the body used
    std::uint32_t rank = 0;
};

// One family baked at one size.
struct FontEntry {
    FontFamily family = FontFamily::Proportional;
    std::string name;
    float size = 0.0F;
    ImFont* font = nullptr;
    std::size_t glyphs = 0;  // index into State::family_glyphs
};

// A family's character maps and the characters baked for it on demand
// (font_faces.hpp).
struct FamilyGlyphs;
class FontBaker;

struct Context::State {
    ImGuiContext* imgui = nullptr;
    std::shared_ptr<RepaintScheduler> repaint = std::make_shared<RepaintScheduler>();

    // Frame and pass.
    RawInput raw;
    // Input that came faster than frames, for the next frame. The text
    // editors of the pass and the one ImGui holds active; whether, as the
    // last frame ended, the focus was on an active editor or on one still to
    // be activated; whether the last frame held input back for that.
    std::vector<Event> held_events;
    std::vector<Id> editor_ids;
    Id active_editor;
    bool editing = false;
    bool activating = false;
    bool held_for_focus = false;
    InputFrame input;
    // A measuring pass, the pass laid out by what it measured, and one more
    // for what depends on that layout (a dialog centred by its size).
    std::size_t max_passes = 3;
    std::size_t pass_index = 0;
    std::uint64_t cumulative_passes = 0;
    std::uint64_t frame_nr = 0;
    bool discard = false;
    std::vector<std::string> discard_reasons;
    // The frame's input does something when a pass runs (a click, a key, a
    // wheel turn, a drag), so that a pass run again would do it again.
    bool input_acts = false;
    FrameOutput output;

    // Interaction: the state at the frame's start and the working copy a pass
    // changes; only the last pass's copy is kept.
    InteractionState frame_start;
    InteractionState now;
    Id focused_prev_frame;
    Id focus_request;
    Id focus_lock_id;
    FocusLock focus_lock;
    std::vector<PointerAction> actions;
    Id hover_top;
    std::vector<WidgetRecord> widgets;
    std::vector<WidgetRecord> prev_widgets;
    std::vector<LayerId> prev_layer_order;  // paint order of the last frame
    std::vector<Id> focus_order;
    std::vector<Id> prev_focus_order;
    std::vector<LayerId> layer_uses;  // layers in order of first use this pass
    Id seen_focus_prev;               // focus as last frame's widgets saw it
    std::vector<AreaRecord> areas;
    std::vector<AreaRecord> prev_areas;
    std::vector<AreaRecord> remembered_areas;  // latest rectangle of every area ever shown
    std::vector<LayerId> raised_layers;        // this pass, in raising order
    bool popup_seen = false;
    // Modal layers: layers first used inside a modal body are raised with it
    // above every other layer of their order. The modals of this pass, of the
    // last pass that ran (discarded or not) and of the last frame.
    int modal_depth = 0;
    std::vector<ModalRecord> modals;
    std::vector<ModalRecord> last_pass_modals;
    std::vector<ModalRecord> prev_modals;

    // Style.
    std::shared_ptr<const Style> dark_style = std::make_shared<const Style>(Style::dark());
    std::shared_ptr<const Style> light_style = std::make_shared<const Style>(Style::light());
    ThemePreference preference = ThemePreference::Dark;
    Theme system_theme = Theme::Dark;
    TextOptions dark_text_options;
    TextOptions light_text_options;

    // Fonts and text. The atlas in use, baked from the definitions of
    // `definitions_version` with the extra characters `installed_extra`; the
    // frame needs `required_glyphs` in it, and the background bakes the
    // others.
    FontDefinitions font_definitions = FontDefinitions::defaults();
    std::uint64_t definitions_version = 0;
    std::vector<char32_t> extra_glyphs;
    std::vector<char32_t> required_glyphs;
    // Per family, in the order of the definitions; kept over rebuilds.
    std::vector<std::shared_ptr<FamilyGlyphs>> family_glyphs;
    std::size_t glyph_demand_limit = kGlyphDemandLimit;
    std::uint64_t atlas_builds = 0;
    std::vector<FontEntry> fonts;
    std::shared_ptr<const std::vector<std::uint8_t>> pixel_font;
    std::shared_ptr<FontBaker> baker;  // made with the first background bake
    std::uint64_t bake_generation = 0;
    std::uint64_t installed_generation = 0;
    std::uint64_t installed_definitions = 0;
    std::vector<char32_t> installed_extra;
    // A bake of what the first frame needs, started before it
    // (bake_fonts_ahead), of the definitions of `definitions` with `extra`.
    struct AheadBake {
        std::future<std::optional<AtlasBake>> atlas;
        std::uint64_t definitions = 0;
        std::vector<char32_t> extra;
    };
    std::optional<AheadBake> ahead;
    FontAtlasInfo atlas_info;
    bool fonts_dirty = true;       // the definitions changed
    bool background_dirty = true;  // the background bake's characters changed
    bool demand_dirty = false;     // characters text met were admitted since the last bake
    bool fonts_changed = true;
    std::vector<GalleyRow> rows;

    // Logs.
    ShapeLog shapes;
    AccessibilityLog accessibility;
    // Tooltips attached this pass: widget and its text in `tooltip_text`.
    std::vector<std::pair<Id, PoolRange>> tooltips;
    std::string tooltip_text;

    // ImGui windows that host ImGui's own widgets, one per layer.
    std::unordered_map<std::uint64_t, std::string> layer_windows;
    std::vector<LayerId> imgui_layers_this_pass;

    // Rendering.
    std::vector<std::unique_ptr<ImDrawList>> draw_list_pool;
    std::vector<ImDrawList*> draw_lists;
    ImDrawData draw_data;

    std::function<std::string()> clipboard_source;
    std::string clipboard_buffer;

    [[nodiscard]] Theme active_theme() const {
        if (preference == ThemePreference::Dark) return Theme::Dark;
        if (preference == ThemePreference::Light) return Theme::Light;
        return system_theme;
    }
    // The baked font nearest to the size in the family (else proportional).
    [[nodiscard]] const FontEntry& font_entry(const FontId& font, std::uint16_t* index) const;
    // The first atlas, before the definitions are baked: the toolkit's pixel
    // font alone.
    void build_fonts();
    // Bakes on this thread what the next frame needs (the base ranges, the
    // required and the on-demand characters) and puts it in use; the full
    // set follows from the background.
    void bake_now();
    // Starts `ahead`: what bake_now would bake, on a thread of its own.
    void start_ahead_bake();
    // Between frames: puts a finished background bake in use, admits the
    // characters text met, bakes at once when the frame needs it, and hands
    // the background what changed. Never waits for the background.
    void ensure_fonts();
    // Waits for the background bake and puts its atlas in use.
    void finish_fonts();
    [[nodiscard]] bool lacks_required_glyphs() const;
    void submit_background_bake();
    // The extra characters a bake of everything holds: the extra and the
    // required ones.
    [[nodiscard]] std::vector<char32_t> wanted_extra() const;
    [[nodiscard]] BakePlan plan_fonts(const std::vector<char32_t>& extra);
    void install_atlas(AtlasBake& bake);
    [[nodiscard]] const std::shared_ptr<const std::vector<std::uint8_t>>& pixel_font_data();
    // Takes the characters queued by note_text into the families' on-demand
    // sets, evicting the least recently used ones beyond the limit; true when
    // a set changed.
    bool admit_glyph_demand();
    // Reads text about to be drawn in `entry`: marks its on-demand glyphs as
    // used and queues those its family has but the atlas lacks (with a
    // repaint, so the next frame bakes and draws them). With `shown`, a text
    // that cannot draw as it is gets written there as it draws: ill-formed
    // UTF-8 as U+FFFD, a character no font of the family has as the
    // missing-glyph box; the result says whether it was.
    bool note_text(std::string_view text, const FontEntry& entry, std::string* shown);
    [[nodiscard]] Id top_hit(Vec2 pos) const;
    // Begins (or re-enters) the ImGui window that hosts a layer's ImGui widgets.
    void begin_layer_window(LayerId layer, Rect rect);
    void hide_key_from_imgui(Key key) const;
    void note_layer(LayerId layer);
    // Every area of the pass just run becomes the one remembered for its id.
    void remember_areas();
    [[nodiscard]] std::uint32_t layer_rank(LayerId layer) const;
    [[nodiscard]] const WidgetRecord* prev_widget(Id id) const;
};

}  // namespace ondrel::gui
