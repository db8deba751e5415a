// The saver's standard streams: nothing reaches standard output, a saver's
// title text would only clutter xscreensaver's log; standard input is never
// read, and as a byte stream it has ended already, so the title screen's wait
// for Enter returns at once, before anything is shown.
#include "services/backend.h"

namespace backend {

void write_standard_output(const char*, size_t) {}

// The animation's refusal is left out: the saver has said on standard error
// why it cannot draw (no display, no such window), and a line about 16 colors
// after that would read as a problem of its own.
void show_text_without_picture(const char*) {}

bool standard_input_is_stream() { return true; }

int64_t read_standard_input(uint8_t*, int64_t) { return 0; }

}  // namespace backend
