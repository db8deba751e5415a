// The event pump: keystrokes into the key queue, Alt+Enter for fullscreen,
// redraws after window changes, the pointer's moves (shown in full screen while
// it moves), and the window close and the interrupt keys (Ctrl+C, Ctrl+Break)
// that end the program at once with status 0.
// The blocking wait for events is in sdl_event_wait.cpp.
#include <SDL.h>

#include "input.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_desktop.h"

namespace sdl_backend {

// The key queue fed here, g_keys, is the services' (services/services.h).

namespace {

core::KeyDecoder g_decoder{};
// A key's text from the input context, for the key press event that follows.
char g_key_text[sizeof SDL_TextInputEvent::text];
bool g_key_text_waiting = false;

unsigned key_modifiers(Uint16 mod) {
    unsigned modifiers = 0;
    if ((mod & KMOD_SHIFT) != 0) modifiers |= core::kModShift;
    if ((mod & KMOD_CTRL) != 0) modifiers |= core::kModCtrl;
    if ((mod & KMOD_LALT) != 0) modifiers |= core::kModAlt;  // right Alt is AltGr
    return modifiers;
}

bool is_fullscreen_toggle(const SDL_Keysym& key) {
    return (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.mod & KMOD_ALT) != 0;
}

void handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            exit_program(0);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            video_window_changed();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            video_redraw_needed();
            break;
        default:
            break;
    }
}

}  // namespace

void handle_event(const SDL_Event& event) {
    const bool key_text_waiting = g_key_text_waiting;
    g_key_text_waiting = false;
    switch (event.type) {
        case SDL_QUIT:
            // SDL's Wayland driver quits when the compositor goes away.
            wayland_exit_if_lost();
            exit_program(0);
        case SDL_MOUSEMOTION:
            video_pointer_moved();
            break;
        case SDL_KEYDOWN:
            if (is_fullscreen_toggle(event.key.keysym)) {
                // Taken by the window: neither the key nor any text it makes reaches the queue.
                if (event.key.repeat == 0) video_toggle_fullscreen();
                g_decoder.suppress_text = true;
            } else if (core::is_interrupt_key(event.key.keysym.scancode,
                                              key_modifiers(event.key.keysym.mod))) {
                exit_program(0);
            } else {
                core::decode_key_press(g_decoder, g_keys, event.key.keysym.scancode,
                                       key_modifiers(event.key.keysym.mod));
                if (key_text_waiting) core::decode_text_input(g_decoder, g_keys, g_key_text);
            }
            break;
        case SDL_TEXTINPUT:
            core::decode_text_input(g_decoder, g_keys, event.text.text);
            break;
        case SDL_SYSWMEVENT:
            switch (compose_text(*event.syswm.msg, g_key_text, sizeof g_key_text)) {
                case KeyText::kNow:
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

void pump_events() {
    if (!video_active()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle_event(event);
    video_pointer_rest(elapsed_ns());
    video_present_if_due();
}

}  // namespace sdl_backend
