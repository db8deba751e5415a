// Where the window's picture goes: one output, chosen when the window is made
// and kept until it closes (sdl_output_choice.h opens it). Each present takes
// the output's pixels, has the core's presenter write what changed, and gives
// the output the rectangles written (sdl_present.cpp). Each output's file has
// a header of its name with its open_ function.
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

}  // namespace sdl_backend
