// Wayland only. SDL's Wayland driver has no window surface: without a
// renderer SDL_GetWindowSurface gives nothing, and a renderer without a GPU
// means Mesa's software OpenGL, which costs a quarter of a core and 100 MB.
// So the window's surface is given shared-memory buffers of the program's
// own: the presenter writes a copy of the window's pixels, and each present
// copies the rectangles that changed into a buffer the compositor has let
// go, attaches it and reports just those rectangles as damaged.
//
// The buffers' events go to a queue of the program's own, so that SDL's event
// pump, which reads the connection, never dispatches them; they are handled
// before each present.
#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

#include "sdl/sdl_backend.h"

namespace {

constexpr int kBuffers = 3;

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint8_t* pixels = nullptr;
    size_t size = 0;
    bool busy = false;  // attached and not yet released by the compositor
    // What changed in the picture since this buffer was last brought up to date.
    core::Rect stale[core::kMaxRects];
    int stale_count = 0;
    bool stale_all = true;
};

struct State {
    SDL_Window* window = nullptr;
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    int width = 0, height = 0;  // of the buffers and the copy, in pixels
    uint8_t* copy = nullptr;    // the picture as the presenter keeps it
    Buffer buffers[kBuffers];
    // Changes no commit has reported yet: none was free when they came.
    core::Rect undamaged[core::kMaxRects];
    int undamaged_count = 0;
    bool undamaged_all = false;
};
State g_wl;

void on_global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && g_wl.shm == nullptr) {
        g_wl.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{on_global, on_global_remove};

void on_release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener{on_release};

size_t pitch_of(int width) { return static_cast<size_t>(width) * 4; }

void free_buffers() {
    for (Buffer& b : g_wl.buffers) {
        if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
        if (b.pixels != nullptr) munmap(b.pixels, b.size);
        b = Buffer{};
    }
    delete[] g_wl.copy;
    g_wl.copy = nullptr;
    g_wl.width = g_wl.height = 0;
}

bool make_buffer(Buffer& b, int width, int height) {
    b.size = pitch_of(width) * static_cast<size_t>(height);
    const int fd = memfd_create("kavort-picture", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(b.size)) != 0) {
        close(fd);
        return false;
    }
    void* pixels = mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    b.pixels = static_cast<uint8_t*>(pixels);
    wl_shm_pool* pool = wl_shm_create_pool(g_wl.shm, fd, static_cast<int32_t>(b.size));
    b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(pitch_of(width)),
                                         WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    if (b.buffer == nullptr) return false;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(b.buffer), g_wl.queue);
    wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    b.stale_all = true;
    return true;
}

// Buffers and the copy at the window's size in pixels; new ones when it changed.
bool fit_size() {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(g_wl.window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    if (width == g_wl.width && height == g_wl.height) return true;
    free_buffers();
    g_wl.copy = new (std::nothrow) uint8_t[pitch_of(width) * static_cast<size_t>(height)];
    if (g_wl.copy == nullptr) return false;
    g_wl.width = width;
    g_wl.height = height;
    for (Buffer& b : g_wl.buffers) {
        if (!make_buffer(b, width, height)) {
            free_buffers();
            return false;
        }
    }
    return true;
}

void copy_rect(Buffer& b, const core::Rect& r) {
    const size_t pitch = pitch_of(g_wl.width);
    const size_t offset = static_cast<size_t>(r.y) * pitch + static_cast<size_t>(r.x) * 4;
    for (int y = 0; y < r.height; ++y) {
        std::memcpy(b.pixels + offset + y * pitch, g_wl.copy + offset + y * pitch,
                    static_cast<size_t>(r.width) * 4);
    }
}

}  // namespace

namespace sdl_backend {

bool wayland_surface_open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    g_wl.window = window;
    g_wl.display = info.info.wl.display;
    g_wl.surface = info.info.wl.surface;
    g_wl.queue = wl_display_create_queue(g_wl.display);
    if (g_wl.queue == nullptr) return false;
    g_wl.registry = wl_display_get_registry(g_wl.display);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(g_wl.registry), g_wl.queue);
    wl_registry_add_listener(g_wl.registry, &kRegistryListener, nullptr);
    if (wl_display_roundtrip_queue(g_wl.display, g_wl.queue) < 0 || g_wl.shm == nullptr) {
        wayland_surface_close();
        return false;
    }
    return true;
}

bool wayland_surface_active() { return g_wl.shm != nullptr; }

bool wayland_surface_pixels(core::OutputPixels& out) {
    if (g_wl.shm == nullptr || !fit_size()) return false;
    out = core::OutputPixels{g_wl.copy, static_cast<int>(pitch_of(g_wl.width)), g_wl.width, g_wl.height,
                             core::kRgb888};
    return true;
}

void wayland_surface_update(const core::Rect* rects, int count) {
    if (g_wl.shm == nullptr || g_wl.copy == nullptr || count == 0) return;
    wl_display_dispatch_queue_pending(g_wl.display, g_wl.queue);  // releases
    for (Buffer& b : g_wl.buffers) {
        for (int i = 0; i < count && !b.stale_all; ++i) {
            if (b.stale_count == core::kMaxRects) {
                b.stale_all = true;
            } else {
                b.stale[b.stale_count++] = rects[i];
            }
        }
    }
    Buffer* free = nullptr;
    for (Buffer& b : g_wl.buffers) {
        if (!b.busy) {
            free = &b;
            break;
        }
    }
    // All held by the compositor: the changes wait for the next present.
    if (free == nullptr) {
        for (int i = 0; i < count && !g_wl.undamaged_all; ++i) {
            if (g_wl.undamaged_count == core::kMaxRects) {
                g_wl.undamaged_all = true;
            } else {
                g_wl.undamaged[g_wl.undamaged_count++] = rects[i];
            }
        }
        return;
    }
    if (free->stale_all) {
        std::memcpy(free->pixels, g_wl.copy, free->size);
    } else {
        for (int i = 0; i < free->stale_count; ++i) copy_rect(*free, free->stale[i]);
    }
    free->stale_count = 0;
    free->stale_all = false;
    free->busy = true;
    wl_surface_attach(g_wl.surface, free->buffer, 0, 0);
    const auto damage = [](const core::Rect& r) {
        wl_surface_damage_buffer(g_wl.surface, r.x, r.y, r.width, r.height);
    };
    if (g_wl.undamaged_all) {
        damage(core::Rect{0, 0, g_wl.width, g_wl.height});
    } else {
        for (int i = 0; i < g_wl.undamaged_count; ++i) damage(g_wl.undamaged[i]);
        for (int i = 0; i < count; ++i) damage(rects[i]);
    }
    g_wl.undamaged_count = 0;
    g_wl.undamaged_all = false;
    wl_surface_commit(g_wl.surface);
    wl_display_flush(g_wl.display);
}

void wayland_surface_close() {
    free_buffers();
    if (g_wl.shm != nullptr) wl_shm_destroy(g_wl.shm);
    if (g_wl.registry != nullptr) wl_registry_destroy(g_wl.registry);
    if (g_wl.queue != nullptr) wl_event_queue_destroy(g_wl.queue);
    g_wl = State{};
}

}  // namespace sdl_backend
