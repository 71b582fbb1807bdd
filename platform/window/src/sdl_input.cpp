/*
 * Translates SDL 2 events into the toolkit's own event types. event_from_sdl switches on the event
 * type, using key_from_sdl for key codes and modifiers_from_sdl for modifier masks; an event with
 * no counterpart comes back as nullopt. No state is kept here between calls, but button and wheel
 * events ask SDL for the current modifier state, because those events carry no mask of their own.
 */
#include "sdl_input.hpp"

namespace ondrel::window {

std::optional<gui::Key> key_from_sdl(SDL_Keycode key) {
    using gui::Key;
    // Letters, digits and function keys are mapped by offset, so gui::Key has to keep A to Z, Num0
    // to Num9 and F1 to F12 contiguous and in order: SDLK_c lies 2 past SDLK_a and becomes Key::A
    // + 2.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_LEFT:
            return Key::ArrowLeft;
        case SDLK_RIGHT:
            return Key::ArrowRight;
        case SDLK_UP:
            return Key::ArrowUp;
        case SDLK_DOWN:
            return Key::ArrowDown;
        default:
            return std::nullopt;
    }
}

// Each mask covers the left and the right key, so either one sets its flag. The braces fill
// gui::Modifiers by position (alt, ctrl, shift, gui), so reordering its fields would swap
// modifiers without a compile error.
gui::Modifiers modifiers_from_sdl(Uint16 mod) {
    return {(mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0,
            (mod & KMOD_GUI) != 0};
}

std::optional<gui::Event> event_from_sdl(const SDL_Event& e) {
    using namespace gui;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            return PointerMovedEvent{
                {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PointerButton b = PointerButton::Primary;
            if (e.button.button == SDL_BUTTON_RIGHT) {
                b = PointerButton::Secondary;
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                b = PointerButton::Middle;
            } else if (e.button.button != SDL_BUTTON_LEFT) {
                // Side buttons are dropped here; otherwise they would go out as Primary, the
                // initial value of b.
                return std::nullopt;
            }
            return PointerButtonEvent{
                {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                b,
                e.type == SDL_MOUSEBUTTONDOWN,
                modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState()))};
        }
        case SDL_MOUSEWHEEL: {
            // About three lines of text a notch; positive y scrolls towards the top.
            constexpr float points_per_notch = 50.0F;
            float dx = e.wheel.preciseX * points_per_notch;
            float dy = e.wheel.preciseY * points_per_notch;
            // A flipped wheel reports both axes with the opposite sign, so this restores the
            // normal sense before the values are used.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            // Only x changes sign: one notch to the right gives {-50, 0}, one notch up gives {0,
            // 50}.
            return WheelEvent{{-dx, dy},
                              modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState()))};
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto key = key_from_sdl(e.key.keysym.sym);
            // A key outside the table gives no key event, but text it types still arrives through
            // SDL_TEXTINPUT.
            if (!key) return std::nullopt;
            return KeyEvent{*key, e.type == SDL_KEYDOWN, e.key.repeat != 0,
                            modifiers_from_sdl(e.key.keysym.mod)};
        }
        case SDL_TEXTINPUT:
            return TextEvent{e.text.text};
        case SDL_TEXTEDITING:
            return ImeEvent{ImeEvent::Kind::Preedit, e.edit.text};
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) return PointerGoneEvent{};
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return WindowFocusEvent{true};
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return WindowFocusEvent{false};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace ondrel::window
