// X11 only: the filter of SDL's raw X events, what a raw key press says of its
// key, how the program ends when its window or its display goes away, and why
// a display cannot be opened.
//
// Every raw key press is read for what the X server says of it: what the
// layout calls the key and which modifiers are held (sdl_events.cpp says why
// SDL's own view of those is not taken).
//
// A window destroyed by another client (xdotool windowclose, a crashing window
// manager) ends the program as a close does, with status 0: its DestroyNotify,
// or the first error that came of its going (whatever resource the error
// names), asks the event loop to quit, and X errors on the way out are dropped. SDL is then not asked to
// take the window down: it would hide it first and wait for an UnmapNotify that
// a window that no longer exists never gets (under a window manager it often
// has none left to get), so the program ends at once instead.
//
// A close request that arrives while the event loop waits makes SDL send a
// wake-up message to the window from its second X connection. That message can
// reach the server after the window is gone, and the BadWindow it earns would
// end the process with status 1 when SDL closes that connection on the way out.
// That error is harmless too; every other X error goes on to the handler that
// was there before.
//
// A lost connection to the X server ends the program with status 1 and one line
// on standard error instead of Xlib's several.
//
// SDL puts a window on the first display it lists. Through RandR it lists the
// outputs of every X screen, screen 0's first unless DISPLAY's own screen has
// a primary output, and as every screen's outputs start at (0, 0) a window
// cannot be placed on another screen by position. Without RandR SDL lists
// DISPLAY's screen alone, so a DISPLAY naming another screen (":0.1") turns
// RandR off; that costs only the refresh rate, which then defaults.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/keyboard.h"
#include "sdl/sdl_backend.h"
#include "sdl/sdl_syswm.h"
#include "sdl/x11/sdl_x11.h"
#include "x11/x_connection.h"

namespace {

XErrorHandler g_previous_handler = nullptr;
Window g_window = 0;  // the program's X window, 0 until it is watched
bool g_window_gone = false;
// _NET_WM_STATE, and whether the window's, its size or its place changed since last asked.
Atom g_state_atom = None;
bool g_state_changed = false;

void window_gone() {
    if (g_window_gone) return;
    g_window_gone = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

int filter_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    // Once the window is gone every request about it or its children may fail.
    if (g_window_gone) return 0;
    if (x11::error_after_window_gone(display, *error, g_window)) {
        window_gone();
        return 0;
    }
    return g_previous_handler(display, error);
}

// SDL hands over every X event as a window-manager event while these are
// enabled. This is the one filter of them: the window's destruction ends the
// program, key presses are queued for what the X server says of them
// (x_key_press, and sdl_compose.cpp for their text), and the rest are dropped.
// SDL reports a key press right after its raw event; one it reports without (a
// key the input method took, or a modifier SDL thinks held since before the
// window had the focus) is dropped too, so every key press handled on X11 has
// what the server says.
bool g_after_key_press = false;  // the event before this one was a raw key press

// Keys already held down when the window got the keyboard focus (Ctrl+C held
// for another window), by X key code: only a press typed into the window
// counts, so theirs, the server's repeats, are dropped until the key is
// released. Without detectable auto-repeat each repeat comes as a release and
// a press of the same time, queued together: such a release is not the key's.
bool g_held_before_focus[256] = {};

bool repeat_release(const XKeyEvent& release) {
    if (XPending(release.display) == 0) return false;
    XEvent next;
    XPeekEvent(release.display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

// The keys held as the window got the focus, from the KeymapNotify the
// server sends right after the FocusIn: the state at that moment, not at the
// moment the event is read, when a key typed into the window since may be down.
bool g_keymap_awaited = false;

void note_focus(const XFocusChangeEvent& focus) {
    g_keymap_awaited = focus.window == g_window && focus.mode == NotifyNormal &&
                       focus.detail != NotifyPointer && focus.detail != NotifyInferior;
}

// Key codes start at 8: Xlib leaves the vector's first byte unset, and key
// code 0 is a character an input method finished, never a key.
constexpr unsigned kFirstKeyCode = 8;

void note_keys_held_at_focus(const XKeymapEvent& keymap) {
    for (unsigned code = 0; code < 256; ++code) {
        g_held_before_focus[code] =
            code >= kFirstKeyCode && (keymap.key_vector[code / 8] & (1 << (code % 8))) != 0;
    }
}

// A held key's press is being dropped: SDL's text for it goes too.
bool g_dropping_press = false;

int watch_events(void*, SDL_Event* event) {
    const bool after_key_press = g_after_key_press;
    g_after_key_press = false;
    if (event->type == SDL_KEYDOWN) return after_key_press ? 1 : 0;
    if (event->type == SDL_TEXTINPUT && g_dropping_press) {
        g_dropping_press = false;
        return 0;
    }
    if (event->type != SDL_SYSWMEVENT) return 1;
    g_dropping_press = false;
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& x = msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == g_window) {
        window_gone();
        return 0;
    }
    const bool keymap_awaited = std::exchange(g_keymap_awaited, false);
    if (x.type == FocusIn) note_focus(x.xfocus);
    if (x.type == KeymapNotify && keymap_awaited) note_keys_held_at_focus(x.xkeymap);
    // The state, or the window's size and place (which a window manager that
    // went away leaves at their old values, without a word on the state).
    if ((x.type == PropertyNotify && x.xproperty.window == g_window && x.xproperty.atom == g_state_atom) ||
        (x.type == ConfigureNotify && x.xconfigure.window == g_window) ||
        (x.type == ReparentNotify && x.xreparent.window == g_window)) {
        g_state_changed = true;
    }
    if (x.type == KeyRelease && x.xkey.keycode < 256 && g_held_before_focus[x.xkey.keycode] &&
        !repeat_release(x.xkey)) {
        g_held_before_focus[x.xkey.keycode] = false;
    }
    if (x.type != KeyPress) return 0;
    // Dropped with SDL's key press after it, and the text SDL makes of it.
    if (x.xkey.keycode < 256 && g_held_before_focus[x.xkey.keycode]) {
        g_dropping_press = true;
        return 0;
    }
    // Key code 0 is a character the input method finished, which SDL does not report.
    g_after_key_press = msg->msg.x11.event.xkey.keycode != 0;
    return 1;
}

// What the layout calls a key with this symbol, as the key table reads it.
int32_t layout_symbol(KeySym keysym) {
    constexpr KeySym kUnicode = 0x1000000;  // keysyms for Unicode characters are this plus the code point
    if (keysym == XK_Escape) return 27;
    if (keysym == XK_Pause || keysym == XK_Break) return core::kSymbolPause;
    if (keysym >= kUnicode + XK_space && keysym <= kUnicode + XK_asciitilde) keysym -= kUnicode;
    if (keysym >= XK_space && keysym <= XK_asciitilde) return static_cast<int32_t>(keysym);
    // Latin-1 and the older sets of other scripts lie below 0xfd00, keys
    // without a character (XK_Return, XK_F1, dead keys) from there to 0xffff.
    if ((keysym >= XK_nobreakspace && keysym < 0xfd00) ||
        (keysym > kUnicode + 0x7f && keysym <= kUnicode + 0x10ffff)) {
        return core::kSymbolOtherCharacter;
    }
    return core::kSymbolNone;
}

// The screen number DISPLAY names (":0.1" is 1), 0 when it names none.
int named_screen() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr) return 0;
    const char* colon = std::strrchr(name, ':');
    const char* dot = colon != nullptr ? std::strchr(colon, '.') : nullptr;
    return dot != nullptr ? std::atoi(dot + 1) : 0;
}

}  // namespace

namespace sdl_backend {

void install_x_error_filter() {
    if (g_previous_handler != nullptr) return;
    // Xlib hands back its default handler when none was set.
    g_previous_handler = XSetErrorHandler(filter_x_error);
    XSetIOErrorHandler(x11::end_for_lost_display);
}

void watch_x11_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!window_system_info(window, SDL_SYSWM_X11, info)) return;
    g_window = info.info.x11.window;
    g_window_gone = false;
    g_state_atom = XInternAtom(info.info.x11.display, "_NET_WM_STATE", False);
    SDL_SetEventFilter(watch_events, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool x_key_press(const SDL_SysWMmsg& message, XKeyPress& out) {
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != KeyPress) return false;
    const XKeyEvent* press = &message.msg.x11.event.xkey;
    if (press->keycode == 0) return false;
    // The key's symbol in the layout group the event is in, with no modifier held.
    KeySym keysym = NoSymbol;
    unsigned consumed = 0;  // Xlib writes it even when not asked, without XKB
    const unsigned group_only = XkbBuildCoreState(0, XkbGroupForCoreState(press->state));
    if (XkbLookupKeySym(press->display, static_cast<KeyCode>(press->keycode), group_only, &consumed,
                        &keysym) != True) {
        keysym = NoSymbol;
    }
    out.symbol = layout_symbol(keysym);
    out.shift = (press->state & ShiftMask) != 0;
    out.ctrl = (press->state & ControlMask) != 0;
    out.alt = (press->state & Mod1Mask) != 0;
    return true;
}

bool x11_display_unreachable(char* reason, size_t size) {
    Display* display = x11::open_display(reason, size);
    if (display == nullptr) return true;
    XCloseDisplay(display);
    return false;
}

bool x11_take_state_change() { return std::exchange(g_state_changed, false); }

void x11_end_if_window_gone(int status) {
    if (!g_window_gone) return;
    std::fflush(stdout);
    // What SDL holds is still reachable from SDL's own state, and goes with the process.
    std::exit(status);
}

void x11_prefer_named_screen() {
    if (named_screen() > 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

}  // namespace sdl_backend
