// The end of the run: a page cannot end its own process.
#include <cstdio>

#include "services/backend.h"
#include "web/web_backend.h"

// The program tells the page it has ended and is never woken again.
void backend::exit_process(int status) {
    std::fflush(stderr);
    web_backend::page_end(status);
    web_backend::stop();
}
