// The event pump: keystrokes into the key queue, Alt+Enter for fullscreen,
// redraws after window changes, the pointer's moves (shown in full screen while
// it moves), and the window close and the interrupt keys (Ctrl+C, Ctrl+Break)
// that end the program at once with status 0.
// The blocking wait for events is in sdl_event_wait.cpp.
//
// A key press is read as the user's layout names the key, and with the
// modifiers held at that press. On X11 both come from the key press's raw
// event, which SDL queues right before its own (x11/sdl_x11.cpp). SDL gives a
// key with a character the scan code of its place, and any other key the scan
// code of the symbol it has: with Caps Lock and Esc swapped both keys are Caps
// Lock to SDL. And SDL's count of held modifiers goes wrong under a fast
// stream of keys, where it drops releases it takes for an auto-repeat.
// Elsewhere both are SDL's.
#include <SDL.h>

#include "sdl/sdl_backend.h"
#include "sdl/sdl_events.h"
#include "sdl/sdl_present.h"
#include "sdl/sdl_window.h"
#include "sdl/wayland/sdl_wayland_display.h"
#include "sdl/x11/sdl_compose.h"
#include "sdl/x11/sdl_x11.h"

namespace sdl_backend {

// The key queue fed here, g_keys, is the services' (services/services.h).

namespace {

core::KeyDecoder g_decoder{};
// A key's text from the input context, for the key press event that follows.
char g_key_text[sizeof SDL_TextInputEvent::text];
bool g_key_text_waiting = false;
// What the X server says of a key press, for the key press event that follows.
XKeyPress g_x_press{};
bool g_x_press_waiting = false;

// A key press as the key table reads it, and whether Alt+Enter toggles fullscreen.
struct KeyPress {
    int usage;
    int32_t symbol;
    unsigned modifiers;
    bool alt;  // either Alt key
};

int32_t layout_symbol(SDL_Keycode sym) {
    if (sym == SDLK_ESCAPE) return 27;
    if (sym == SDLK_PAUSE) return core::kSymbolPause;
    if (sym >= ' ' && sym < 127) return sym;
    if (sym < ' ' || sym == 127 || (sym & SDLK_SCANCODE_MASK) != 0) return core::kSymbolNone;
    return core::kSymbolOtherCharacter;
}

KeyPress press_from_sdl(const SDL_Keysym& key) {
    unsigned modifiers = 0;
    if ((key.mod & KMOD_SHIFT) != 0) modifiers |= core::kModShift;
    if ((key.mod & KMOD_CTRL) != 0) modifiers |= core::kModCtrl;
    if ((key.mod & KMOD_LALT) != 0) modifiers |= core::kModAlt;  // right Alt is AltGr
    return {key.scancode, layout_symbol(key.sym), modifiers, (key.mod & KMOD_ALT) != 0};
}

// The server's state says that an Alt key is held, not which: left Alt is
// held when SDL counts it held too.
KeyPress press_from_x(const SDL_Keysym& key, const XKeyPress& x) {
    unsigned modifiers = 0;
    if (x.shift) modifiers |= core::kModShift;
    if (x.ctrl) modifiers |= core::kModCtrl;
    if (x.alt && (key.mod & KMOD_LALT) != 0) modifiers |= core::kModAlt;
    return {key.scancode, x.symbol, modifiers, x.alt};
}

bool is_enter(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
}

void handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            services::end_program(0);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            video_window_changed();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            backend::video_redraw_needed();
            break;
        default:
            break;
    }
}

}  // namespace

void handle_event(const SDL_Event& event) {
    const bool key_text_waiting = g_key_text_waiting;
    const bool x_press_waiting = g_x_press_waiting;
    g_key_text_waiting = false;
    g_x_press_waiting = false;
    switch (event.type) {
        case SDL_QUIT:
            // SDL's Wayland driver quits when the compositor goes away.
            wayland_exit_if_lost();
            services::end_program(0);
        case SDL_MOUSEMOTION:
            video_pointer_moved();
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& keysym = event.key.keysym;
            const KeyPress key = x_press_waiting ? press_from_x(keysym, g_x_press) : press_from_sdl(keysym);
            if (is_enter(keysym.scancode) && key.alt) {
                // Taken by the window: neither the key nor any text it makes reaches the queue.
                if (event.key.repeat == 0) video_toggle_fullscreen();
                g_decoder.suppress_text = true;
            } else if (core::is_interrupt_key(key.usage, key.modifiers, key.symbol)) {
                services::end_program(0);
            } else {
                core::decode_key_press(g_decoder, g_keys, key.usage, key.modifiers, key.symbol);
                if (key_text_waiting) core::decode_text_input(g_decoder, g_keys, g_key_text);
            }
            break;
        }
        case SDL_TEXTINPUT:
            core::decode_text_input(g_decoder, g_keys, event.text.text);
            break;
        case SDL_SYSWMEVENT:
            g_x_press_waiting = x_key_press(*event.syswm.msg, g_x_press);
            switch (compose_text(*event.syswm.msg, g_key_text, sizeof g_key_text)) {
                case KeyText::kNow:
                    // A finished character has no key press of its own whose text to drop.
                    g_decoder.suppress_text = false;
                    core::decode_text_input(g_decoder, g_keys, g_key_text);
                    break;
                case KeyText::kWithKeyPress:
                    g_key_text_waiting = true;
                    break;
                case KeyText::kNone:
                    break;
            }
            break;
        case SDL_WINDOWEVENT:
            handle_window_event(event.window);
            break;
        default:
            break;
    }
}

}  // namespace sdl_backend

void backend::pump_events() {
    if (!video_active()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) sdl_backend::handle_event(event);
    // The window manager granted or ended full screen, on anyone's request.
    if (sdl_backend::x11_take_state_change()) sdl_backend::video_follow_fullscreen();
    sdl_backend::video_pointer_rest(elapsed_ns());
    sdl_backend::video_present_if_due();
}
