// Whether hardware rendering is there to be had: a GPU device on the machine,
// and a renderer that really runs on it.
#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "sdl/sdl_video.h"

namespace sdl_backend {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

}  // namespace

// An OpenGL renderer may run on a software rasterizer (Mesa's llvmpipe under
// Xvfb, for one), which costs far more CPU than SDL's own software renderer.
bool renderer_is_hardware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return false;
    if (std::strcmp(info.name, "opengl") != 0 && std::strncmp(info.name, "opengles", 8) != 0) {
        return true;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr || SDL_GL_GetCurrentContext() == nullptr) return false;
    const char* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software"}) {
        if (std::strstr(name, soft) != nullptr) return false;
    }
    return true;
}

// Hardware rendering on Linux goes through a DRM device or NVIDIA's own. With
// neither (VMs, containers, Xvfb on a server) trying OpenGL would only load a
// software rasterizer, which takes a tenth of a second to start.
bool gpu_device_present() {
    if (access("/dev/nvidiactl", F_OK) == 0) return true;
    DIR* dri = opendir("/dev/dri");
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {
        if (std::strncmp(entry->d_name, "card", 4) == 0 || std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}

}  // namespace sdl_backend
