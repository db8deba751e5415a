// Compose and dead keys on X11, set up after the first picture is shown.
//
// SDL opens an X input method while its video starts, and for the local input
// method Xlib reads and parses the locale's whole Compose table right there:
// about a third of the time from exec to the title screen. So SDL is handed an
// input method name that names no server, which fails at once, and once the
// first picture is shown the backend opens the input method the environment
// asks for and an input context on the window.
//
// SDL still passes every X event through XFilterEvent first, which is where
// that context sees dead keys and compose sequences and swallows them; the
// finished character comes back as a key press with key code 0, which SDL
// turns into nothing. Those arrive here as raw X events (SDL's other raw
// events are dropped before they reach its queue), and the character is read
// from the context. Every other key's text still comes from SDL.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sdl/sdl_backend.h"

namespace sdl_backend {
namespace {

constexpr char kModifiers[] = "XMODIFIERS";
// No input method server has this name, so XOpenIM fails without reading anything.
constexpr char kNoServer[] = "XMODIFIERS=@im=kavort-opens-it-later";

bool g_deferred = false;  // SDL's video was started without an input method
std::string g_user_modifiers;
bool g_user_modifiers_set = false;
XIM g_im = nullptr;
XIC g_ic = nullptr;
char g_no_server[sizeof kNoServer];

// With IBus or Fcitx named, SDL talks to them over D-Bus and sets up X's input
// method itself in a way of its own; that is left as it is.
bool dbus_input_method_named() {
    const char* modifiers = std::getenv(kModifiers);
    const char* module = std::getenv("SDL_IM_MODULE");
    return module != nullptr || (modifiers != nullptr && (std::strstr(modifiers, "@im=ibus") != nullptr ||
                                                          std::strstr(modifiers, "@im=fcitx") != nullptr));
}

bool is_composed_key(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& event = message.msg.x11.event;
    return event.type == KeyPress && event.xkey.keycode == 0;
}

// SDL's event filter: of the raw X events, only the finished characters are queued.
int keep_composed_keys(void*, SDL_Event* event) {
    return event->type != SDL_SYSWMEVENT || is_composed_key(*event->syswm.msg) ? 1 : 0;
}

}  // namespace

void compose_before_video() {
    if (g_deferred || dbus_input_method_named()) return;
    const char* modifiers = std::getenv(kModifiers);
    g_user_modifiers_set = modifiers != nullptr;
    if (modifiers != nullptr) g_user_modifiers = modifiers;
    std::memcpy(g_no_server, kNoServer, sizeof kNoServer);
    putenv(g_no_server);
    g_deferred = true;
}

void compose_after_video() {
    if (!g_deferred) return;
    if (g_user_modifiers_set) {
        setenv(kModifiers, g_user_modifiers.c_str(), 1);
    } else {
        unsetenv(kModifiers);
    }
}

void compose_open(SDL_Window* window) {
    if (!g_deferred || g_im != nullptr) return;
    g_deferred = false;  // one attempt
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    // The locale picks the Compose table and the input method; the program
    // itself keeps the "C" locale it started in, as SDL does.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "");
    const char* previous = XSetLocaleModifiers(nullptr);
    const std::string modifiers = previous != nullptr ? previous : "";
    XSetLocaleModifiers("");
    g_im = XOpenIM(display, nullptr, nullptr, nullptr);
    if (g_im != nullptr) {
        g_ic = XCreateIC(g_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xwindow,
                         XNFocusWindow, xwindow, nullptr);
    }
    std::setlocale(LC_ALL, locale.c_str());
    XSetLocaleModifiers(modifiers.c_str());
    if (g_ic == nullptr) return;
    XSetICFocus(g_ic);
    SDL_SetEventFilter(keep_composed_keys, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool compose_text(const SDL_SysWMmsg& message, char* utf8, int size) {
    if (g_ic == nullptr || !is_composed_key(message)) return false;
    XEvent event = message.msg.x11.event;
    KeySym keysym = NoSymbol;
    Status status = 0;
    const int length = Xutf8LookupString(g_ic, &event.xkey, utf8, size - 1, &keysym, &status);
    if (length <= 0 || (status != XLookupChars && status != XLookupBoth)) return false;
    utf8[length] = '\0';
    return true;
}

void compose_close() {
    if (g_ic != nullptr) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        SDL_SetEventFilter(nullptr, nullptr);
        XDestroyIC(g_ic);
    }
    if (g_im != nullptr) XCloseIM(g_im);
    g_ic = nullptr;
    g_im = nullptr;
    g_deferred = false;
}

}  // namespace sdl_backend
