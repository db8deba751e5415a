// The saver's standard streams: nothing reaches standard output, a saver's
// title text would only clutter xscreensaver's log; standard input is never
// read, and as a byte stream it has ended already, so the title screen's wait
// for Enter returns at once, before anything is shown.
#include <cstdio>

#include "services/backend.h"

namespace backend {

void write_standard_output(const char*, size_t) {}

void show_text_without_picture(const char* text) { std::fputs(text, stderr); }

bool standard_input_is_stream() { return true; }

int64_t read_standard_input(uint8_t*, int64_t) { return 0; }

}  // namespace backend
