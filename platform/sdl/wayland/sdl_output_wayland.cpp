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

#include <cerrno>
#include <cstring>
#include <new>

#include "sdl/sdl_output.h"
#include "sdl/sdl_present.h"
#include "sdl/sdl_syswm.h"
#include "sdl/wayland/sdl_output_wayland.h"

namespace sdl_backend {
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

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* shm = static_cast<wl_shm**>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && *shm == nullptr) {
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{on_global, on_global_remove};

void on_release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener{on_release};

size_t pitch_of(int width) { return static_cast<size_t>(width) * 4; }

// Adds rects to a list of at most kMaxRects; past that, all of it.
void add_rects(core::Rect* list, int& list_count, bool& all, const core::Rect* rects, int count) {
    for (int i = 0; i < count && !all; ++i) {
        if (list_count == core::kMaxRects) {
            all = true;
        } else {
            list[list_count++] = rects[i];
        }
    }
}

class WaylandBuffers final : public Output {
public:
    bool open(SDL_Window* window) {
        SDL_SysWMinfo info;
        if (!window_system_info(window, SDL_SYSWM_WAYLAND, info)) return false;
        window_ = window;
        display_ = info.info.wl.display;
        surface_ = info.info.wl.surface;
        queue_ = wl_display_create_queue(display_);
        if (queue_ == nullptr) return false;
        registry_ = wl_display_get_registry(display_);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry_), queue_);
        wl_registry_add_listener(registry_, &kRegistryListener, &shm_);
        if (wl_display_roundtrip_queue(display_, queue_) < 0 || shm_ == nullptr) {
            close();
            return false;
        }
        return true;
    }

    // The picture's copy at the window's size in pixels, for the presenter.
    bool pixels(core::OutputPixels& out, bool& fresh) override {
        if (!fit_size()) return false;
        fresh = fresh_;
        fresh_ = false;
        out = core::OutputPixels{copy_, static_cast<int>(pitch_of(width_)), width_, height_, core::kRgb888};
        return true;
    }

    // Shows the rectangles of the copy that changed, and those still waiting.
    bool update(const core::Rect* rects, int count) override {
        if (copy_ == nullptr || (count == 0 && !pending())) return true;
        wl_display_dispatch_queue_pending(display_, queue_);  // releases
        for (Buffer& b : buffers_) add_rects(b.stale, b.stale_count, b.stale_all, rects, count);
        Buffer* free = nullptr;
        for (Buffer& b : buffers_) {
            if (!b.busy) {
                free = &b;
                break;
            }
        }
        // All held by the compositor: the changes wait for a present after a release.
        if (free == nullptr) {
            add_rects(undamaged_, undamaged_count_, undamaged_all_, rects, count);
            return true;
        }
        if (free->stale_all) {
            std::memcpy(free->pixels, copy_, free->size);
        } else {
            for (int i = 0; i < free->stale_count; ++i) copy_rect(*free, free->stale[i]);
        }
        free->stale_count = 0;
        free->stale_all = false;
        free->busy = true;
        wl_surface_attach(surface_, free->buffer, 0, 0);
        if (undamaged_all_) {
            damage(core::Rect{0, 0, width_, height_});
        } else {
            for (int i = 0; i < undamaged_count_; ++i) damage(undamaged_[i]);
            for (int i = 0; i < count; ++i) damage(rects[i]);
        }
        undamaged_count_ = 0;
        undamaged_all_ = false;
        wl_surface_commit(surface_);
        wl_display_flush(display_);
        return true;
    }

    bool pending() const override { return undamaged_all_ || undamaged_count_ > 0; }

    void resize() override { fit_size(); }

    void close() override {
        free_buffers();
        if (shm_ != nullptr) wl_shm_destroy(shm_);
        if (registry_ != nullptr) wl_registry_destroy(registry_);
        if (queue_ != nullptr) wl_event_queue_destroy(queue_);
        *this = WaylandBuffers{};
    }

private:
    void free_buffers() {
        for (Buffer& b : buffers_) {
            if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
            if (b.pixels != nullptr) munmap(b.pixels, b.size);
            b = Buffer{};
        }
        delete[] copy_;
        copy_ = nullptr;
        width_ = height_ = 0;
        // New buffers are written and damaged whole.
        undamaged_count_ = 0;
        undamaged_all_ = false;
    }

    // A buffer of width x height in shared memory; false with the call that failed reported.
    bool make_buffer(Buffer& b, int width, int height) {
        b.size = pitch_of(width) * static_cast<size_t>(height);
        const int fd = memfd_create("kavort-picture", MFD_CLOEXEC);
        if (fd < 0) return failed("memfd_create", std::strerror(errno));
        if (ftruncate(fd, static_cast<off_t>(b.size)) != 0) {
            const int error = errno;
            ::close(fd);
            return failed("ftruncate", std::strerror(error));
        }
        void* pixels = mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            const int error = errno;
            ::close(fd);
            return failed("mmap", std::strerror(error));
        }
        b.pixels = static_cast<uint8_t*>(pixels);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(b.size));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(pitch_of(width)),
                                             WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        if (b.buffer == nullptr) return failed("wl_shm_pool_create_buffer", "no memory for the buffer");
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(b.buffer), queue_);
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
        b.stale_all = true;
        return true;
    }

    // Buffers and the copy at the window's size in pixels; new ones when it changed.
    bool fit_size() {
        int width = 0, height = 0;
        SDL_GetWindowSizeInPixels(window_, &width, &height);
        if (width <= 0 || height <= 0) return false;
        if (width == width_ && height == height_) return true;
        free_buffers();
        copy_ = new (std::nothrow) uint8_t[pitch_of(width) * static_cast<size_t>(height)];
        if (copy_ == nullptr) return failed("new", "no memory for the picture's copy");
        fresh_ = true;
        width_ = width;
        height_ = height;
        for (Buffer& b : buffers_) {
            if (!make_buffer(b, width, height)) {
                free_buffers();
                return false;
            }
        }
        return true;
    }

    static bool failed(const char* call, const char* reason) {
        present_failed(call, reason);
        return false;
    }

    void copy_rect(Buffer& b, const core::Rect& r) const {
        const size_t pitch = pitch_of(width_);
        const size_t offset = static_cast<size_t>(r.y) * pitch + static_cast<size_t>(r.x) * 4;
        for (int y = 0; y < r.height; ++y) {
            std::memcpy(b.pixels + offset + y * pitch, copy_ + offset + y * pitch,
                        static_cast<size_t>(r.width) * 4);
        }
    }

    void damage(const core::Rect& r) { wl_surface_damage_buffer(surface_, r.x, r.y, r.width, r.height); }

    SDL_Window* window_ = nullptr;
    wl_display* display_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    int width_ = 0, height_ = 0;  // of the buffers and the copy, in pixels
    uint8_t* copy_ = nullptr;     // the picture as the presenter keeps it
    bool fresh_ = false;          // the copy is new: nothing written yet
    Buffer buffers_[kBuffers];
    // Changes no commit has reported yet: none was free when they came.
    core::Rect undamaged_[core::kMaxRects];
    int undamaged_count_ = 0;
    bool undamaged_all_ = false;
};

WaylandBuffers g_wayland_buffers;

}  // namespace

Output* open_wayland_buffers(SDL_Window* window) {
    return g_wayland_buffers.open(window) ? &g_wayland_buffers : nullptr;
}

}  // namespace sdl_backend
