// The standard streams: standard output is the browser console, and a browser
// has no standard input, so read_char always reads the page's keyboard as the
// console (typed into the picture, echoed, ended by Enter).
#include <cstdio>

#include "services/backend.h"

namespace backend {

void write_standard_output(const char* text, size_t length) {
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

bool standard_input_is_stream() { return false; }

int64_t read_standard_input(uint8_t*, int64_t) { return 0; }

}  // namespace backend
