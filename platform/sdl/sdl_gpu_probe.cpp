// Whether OpenGL runs on hardware, asked in a short-lived child process. A
// GPU device alone does not tell: 2D-only drivers (simpledrm, most VMs) leave
// Mesa's software rasterizer as the only OpenGL, and once loaded into this
// process it would stay for the whole run (tens of megabytes and as many
// threads as cores) even after the window surface is chosen instead. The
// child loads it, answers in its exit status and takes it away when it ends.
// It starts before SDL's video in this process, so it runs while the window
// is being opened here and forks a process that has no display connection
// and no threads yet.
#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "sdl/sdl_gpu_probe.h"

namespace sdl_backend {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
// A driver that hangs must not hold up the window for long.
constexpr unsigned kProbeSeconds = 3;
constexpr int kHardware = 0;
constexpr int kNoHardware = 1;

pid_t g_probe = -1;

// Hardware rendering on Linux goes through a DRM device or NVIDIA's own. With
// neither (VMs, containers, Xvfb on a server) there is nothing to ask.
bool gpu_device_present() {
#ifdef KAVORT_ASSUME_GPU_DEVICE
    return true;  // the benchmarks' copy that takes the probe's path everywhere
#else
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
#endif
}

[[noreturn]] void probe() {
    alarm(kProbeSeconds);
    // Nothing the driver prints may reach the program's own output.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    int status = kNoHardware;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer =
            window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (renderer != nullptr && renderer_is_hardware(renderer)) status = kHardware;
    }
    // No clean-up: it is all the process's, and it ends here.
    _exit(status);
}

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

void gl_probe_start() {
    if (g_probe > 0 || !gpu_device_present()) return;
    g_probe = fork();
    if (g_probe == 0) probe();
}

bool gl_probe_hardware() {
    if (g_probe <= 0) return false;
    int status = 0;
    pid_t done;
    while ((done = waitpid(g_probe, &status, 0)) < 0 && errno == EINTR) {}
    g_probe = -1;
    return done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kHardware;
}

}  // namespace sdl_backend
