// The services' event hooks: every waiting message handled, then the picture
// shown if it changed; the wait for messages or a deadline.
#include <algorithm>

#include "input.h"
#include "win32/win32_backend.h"

namespace backend {

void pump_events() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) exit_program(0);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    win32_backend::video_after_events();
}

void wait_until(int64_t deadline_ns) {
    win32_backend::wait_for_messages(std::min(deadline_ns, win32_backend::video_deadline()));
    pump_events();
}

}  // namespace backend
