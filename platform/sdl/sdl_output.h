// Where the window's picture goes: one output, chosen when the window is made
// and kept until it closes. Each present takes the output's pixels, has the
// core's presenter write what changed, and gives the output the rectangles
// written (sdl_present.cpp). Internal to the window's files.
#pragma once

#include <SDL.h>

#include "core/output.h"
#include "core/screen.h"

namespace sdl_backend {

class Output {
public:
    // The pixels to write, at the window's present size and in the output's
    // own format. `fresh` is set when they are new to the presenter (a new
    // buffer), which then writes all of them. False when there are none to
    // write this time; a failure has been reported.
    virtual bool pixels(core::OutputPixels& out, bool& fresh) = 0;
    // Shows these rectangles of the pixels, after every pixels() that
    // succeeded (count 0: nothing changed). False when the window may not
    // show what was written: the next present writes everything.
    virtual bool update(const core::Rect* rects, int count) = 0;
    // Rectangles update() was given that the window does not show yet (it
    // had nowhere to put them): presents stay due, and the next update()
    // shows them, with or without new ones.
    virtual bool pending() const { return false; }
    // For an output that runs the presenter itself (it may keep no pixels of
    // the window's size): shows the screen and returns true. False: the
    // present goes through pixels() and update().
    virtual bool present(core::Screen&, core::Presenter&) { return false; }
    // The window changed size: pixels of the new size (a failure reported).
    virtual void resize() = 0;
    // Frees what the output holds; the window stays.
    virtual void close() = 0;

protected:
    ~Output() = default;
};

// The outputs. Each opens for a window or gives null, with the reason as
// SDL's error; only one is open at a time.
// SDL's window surface, where SDL has one (sdl_output_surface.cpp).
Output* open_window_surface(SDL_Window* window);
// A streaming texture of the renderer's output size, copied one to one
// (sdl_output_renderer.cpp). `hardware`: only an accelerated renderer that is
// not OpenGL on a software rasterizer; otherwise any renderer SDL gives.
Output* open_renderer_texture(SDL_Window* window, bool hardware);
// X11 only: an XImage of the program's own, shared with a local server, for
// any visual the program can write (sdl_output_x_image.cpp): its puts wait
// for nothing, where SDL's window surface waits for the server every update.
Output* open_x_image(SDL_Window* window);
// Wayland only: shared-memory buffers of the program's own for the window's
// surface, as SDL gives it no window surface (sdl_output_wayland.cpp).
Output* open_wayland_buffers(SDL_Window* window);

// The output a window presents through (sdl_output_choice.cpp): the texture of
// the renderer SDL_RENDER_DRIVER names; otherwise on X the program's own X
// image, elsewhere the window surface, or an output of the program's own where
// SDL has none; failing those, off X, any renderer's texture. Null, with the reason as SDL's error, when
// nothing can show the picture.
Output* open_output(SDL_Window* window);
// Whether to try a hardware renderer first: no renderer is named and OpenGL
// runs on hardware.
bool hardware_renderer_wanted();
// SDL_RENDER_DRIVER (or its hint) is set.
bool render_driver_named();

// Failures of the calls an output makes (sdl_present_errors.cpp): the first of
// each call is reported once on standard error, and the program goes on.
void present_failed(const char* call, const char* reason);
// For SDL's calls: true when `result` is SDL's 0; otherwise the failure is
// reported with SDL's error, and false.
bool present_call_ok(const char* call, int result);

}  // namespace sdl_backend
