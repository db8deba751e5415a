// exit_program: a page cannot end its own process.
#include <cstdio>

#include "input.h"
#include "web/web_backend.h"

// The program tells the page it has ended and is never woken again.
void exit_program(int16_t status) {
    std::fflush(stdout);
    std::fflush(stderr);
    web_backend::page_end(status);
    web_backend::stop();
}
