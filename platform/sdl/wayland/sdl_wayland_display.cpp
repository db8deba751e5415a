// Wayland only: the display checked before SDL is handed it, and a compositor
// that goes away.
//
// SDL's Wayland driver dies with SIGSEGV on a compositor without a seat
// (weston's headless backend), and says only "wayland not available" of a
// socket it cannot reach, after libwayland's own line when XDG_RUNTIME_DIR is
// not set. So before SDL starts, a connection of the program's own looks for
// the socket and for the globals SDL needs, and the refusal names the socket.
// A connection handed over in WAYLAND_SOCKET can be taken only once, by SDL,
// and is not checked.
//
// When the compositor goes away SDL posts a quit, which would end the program
// with status 0 as a close does; a failed connection ends it with status 1 and
// one line instead, as a lost X display does.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sdl/sdl_syswm.h"
#include "sdl/sdl_video_driver.h"
#include "sdl/sdl_window.h"
#include "sdl/wayland/sdl_wayland_display.h"

namespace {

using sdl_backend::env_set;

// The socket's name as WAYLAND_DISPLAY gives it, libwayland's default otherwise.
const char* display_name() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

// The socket's path as libwayland looks for it: the name itself when absolute,
// otherwise in XDG_RUNTIME_DIR.
void socket_path(char* path, size_t size) {
    const char* name = display_name();
    if (name[0] == '/' || !env_set("XDG_RUNTIME_DIR")) {
        std::snprintf(path, size, "%s", name);
    } else {
        std::snprintf(path, size, "%s/%s", std::getenv("XDG_RUNTIME_DIR"), name);
    }
}

// The globals without which SDL's Wayland driver cannot make a window or crashes.
struct Needed {
    const char* interface;
    const char* what;
    bool offered;
};

// The display as the messages name it, kept from before SDL starts: libwayland
// takes WAYLAND_SOCKET out of the environment once it has the connection.
char g_display[512];

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    for (Needed* n = static_cast<Needed*>(data); n->interface != nullptr; ++n) {
        if (std::strcmp(interface, n->interface) == 0) n->offered = true;
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{on_global, on_global_remove};

}  // namespace

namespace sdl_backend {

bool wayland_display_named() { return env_set("WAYLAND_DISPLAY") || env_set("WAYLAND_SOCKET"); }

bool wayland_display_usable(char* reason, size_t size) {
    if (env_set("WAYLAND_SOCKET")) {
        const char* value = std::getenv("WAYLAND_SOCKET");
        std::snprintf(g_display, sizeof g_display, "WAYLAND_SOCKET=%s", value);
        char* end = nullptr;
        const long fd = std::strtol(value, &end, 10);
        if (*end != '\0' || fd < 0 || fd > INT_MAX || fcntl(static_cast<int>(fd), F_GETFD) < 0) {
            std::snprintf(reason, size, "cannot use the Wayland connection \"%s\": not an open file",
                          g_display);
            return false;
        }
        return true;
    }
    char path[sizeof g_display];
    socket_path(path, sizeof path);
    std::snprintf(g_display, sizeof g_display, "%s", path);
    if (path[0] != '/') {
        std::snprintf(reason, size, "cannot open the Wayland display \"%s\": XDG_RUNTIME_DIR is not set",
                      path);
        return false;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        const int error = errno;
        std::snprintf(reason, size, "cannot open the Wayland display \"%s\": %s", path,
                      error != 0 ? std::strerror(error) : "the connection failed");
        return false;
    }
    Needed needed[] = {
        {"wl_compositor", "no compositor interface (wl_compositor)", false},
        {"wl_shm", "no shared memory for pictures (wl_shm)", false},
        {"xdg_wm_base", "no desktop windows (xdg_wm_base)", false},
        {"wl_seat", "no seat (wl_seat): no keyboard or pointer", false},
        {nullptr, nullptr, false},
    };
    wl_registry* registry = wl_display_get_registry(display);
    bool answered = false;
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &kRegistryListener, needed);
        answered = wl_display_roundtrip(display) >= 0;
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    if (!answered) {
        std::snprintf(reason, size, "the Wayland compositor at \"%s\" does not answer", path);
        return false;
    }
    for (const Needed& n : needed) {
        if (n.interface != nullptr && !n.offered) {
            std::snprintf(reason, size, "the Wayland compositor at \"%s\" offers %s", path, n.what);
            return false;
        }
    }
    return true;
}

void wayland_exit_if_lost() {
    if (g_window == nullptr) return;
    SDL_SysWMinfo info;
    if (!window_system_info(g_window, SDL_SYSWM_WAYLAND, info)) return;
    const int error = wl_display_get_error(info.info.wl.display);
    if (error == 0) return;
    if (g_display[0] == '\0') socket_path(g_display, sizeof g_display);
    if (error == EPIPE || error == ECONNRESET) {
        std::fprintf(stderr,
                     "kavort: lost the display: the Wayland compositor at \"%s\" closed the connection\n",
                     g_display);
    } else {
        std::fprintf(
            stderr,
            "kavort: lost the display: the connection to the Wayland compositor at \"%s\" failed: %s\n",
            g_display, std::strerror(error));
    }
    std::fflush(stderr);
    std::fflush(stdout);
    // Not exit(): what would run at exit could only talk to the lost compositor again.
    _exit(1);
}

}  // namespace sdl_backend
