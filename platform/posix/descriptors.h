// The standard descriptors a native backend keeps from the files it opens.
#pragma once

namespace posix {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// no display connection (or any file) opened later takes one: text written to
// a closed standard output would otherwise go into the X or Wayland protocol
// stream. Called before anything opens a file.
void open_closed_standard_descriptors();

}  // namespace posix
