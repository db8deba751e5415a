// Whether hardware rendering is there to be had (sdl_gpu_probe.cpp): whether
// OpenGL runs on hardware, asked of a child process.
#pragma once

struct SDL_Renderer;

namespace sdl_backend {

// Start it before SDL's video, when no renderer is named; the answer is false
// without a GPU device, and once read, until the probe is started again.
void gl_probe_start();
bool gl_probe_hardware();
// True for an accelerated renderer that is not OpenGL on a software rasterizer.
bool renderer_is_hardware(SDL_Renderer* renderer);

}  // namespace sdl_backend
