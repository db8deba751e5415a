// Internal to the web backend: what its files share besides the services'
// hooks (services/backend.h), which they answer.
#pragma once

namespace web_backend {

// Tells the page the program has ended; the page shows that it has (web_page.cpp).
void page_end(int status);
// Never returns: the page no longer wakes the program.
[[noreturn]] void stop();

}  // namespace web_backend
