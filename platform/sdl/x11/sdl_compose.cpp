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
// turns into nothing. Those arrive here as raw X events, and the character is
// read from the context. So do the key presses whose text SDL cannot read
// without a context of its own (anything beyond Latin-1). Every other key's
// text still comes from SDL.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sdl/sdl_present.h"
#include "sdl/sdl_syswm.h"
#include "sdl/x11/sdl_compose.h"

namespace sdl_backend {
namespace {

constexpr char kModifiers[] = "XMODIFIERS";
constexpr int kKeyTextSize = 32;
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

const XKeyEvent* key_press(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != KeyPress) return nullptr;
    return &message.msg.x11.event.xkey;
}

// The text the input context gives a key press, or 0 bytes.
int context_text(const XKeyEvent& press, char* utf8, int size) {
    XKeyEvent copy = press;
    KeySym keysym = NoSymbol;
    Status status = 0;
    const int length = Xutf8LookupString(g_ic, &copy, utf8, size - 1, &keysym, &status);
    if (length <= 0 || (status != XLookupChars && status != XLookupBoth)) return 0;
    utf8[length] = '\0';
    return length;
}

// Whether SDL finds no text for a key press where the input context does.
// Without a context of its own SDL reads text with XLookupString, which knows
// only Latin-1: a Greek or Cyrillic layout's letters give it nothing.
bool only_context_has_text(const XKeyEvent& press) {
    char text[kKeyTextSize];
    XKeyEvent copy = press;
    if (XLookupString(&copy, text, sizeof text, nullptr, nullptr) > 0) return false;
    return context_text(press, text, sizeof text) > 0;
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

void compose_idle() {
    if (!g_deferred || g_im != nullptr) return;
    SDL_Window* window = video_shown_window();
    if (window == nullptr) return;
    g_deferred = false;  // one attempt
    SDL_SysWMinfo info;
    if (!window_system_info(window, SDL_SYSWM_X11, info)) return;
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
}

KeyText compose_text(const SDL_SysWMmsg& message, char* utf8, int size) {
    const XKeyEvent* press = key_press(message);
    if (g_ic == nullptr || press == nullptr) return KeyText::kNone;
    if (press->keycode != 0 && !only_context_has_text(*press)) return KeyText::kNone;
    if (context_text(*press, utf8, size) == 0) return KeyText::kNone;
    return press->keycode == 0 ? KeyText::kNow : KeyText::kWithKeyPress;
}

void compose_close() {
    if (g_ic != nullptr) XDestroyIC(g_ic);
    if (g_im != nullptr) XCloseIM(g_im);
    g_ic = nullptr;
    g_im = nullptr;
    g_deferred = false;
}

}  // namespace sdl_backend
