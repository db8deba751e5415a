// The monotonic time base (QueryPerformanceCounter) and the wait for messages
// on a high-resolution waitable timer: the thread sleeps until a message, a
// handle or the deadline, and wakes once for it, without polling.
#include "core/clock.h"
#include "win32/win32_backend.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // Windows 10 1803; older headers lack it
#endif

namespace {

int64_t counter_now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t counter_frequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

const int64_t g_frequency = counter_frequency();
const int64_t g_start = counter_now();

// Made on first use; a timer without the high-resolution flag (older
// Windows) still wakes at its due time, only rounded to the system's tick.
HANDLE wait_timer() {
    static const HANDLE timer = [] {
        HANDLE t =
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (t == nullptr) t = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        return t;
    }();
    return timer;
}

}  // namespace

int64_t backend::elapsed_ns() {
    // Whole seconds and the rest apart: counts times 10^9 would overflow after
    // a few hours at a 10 MHz counter.
    const int64_t ticks = counter_now() - g_start;
    return ticks / g_frequency * core::kNsPerSecond + ticks % g_frequency * core::kNsPerSecond / g_frequency;
}

namespace win32_backend {

bool wait_for_messages(int64_t deadline_ns, HANDLE handle) {
    const int64_t now = elapsed_ns();
    if (deadline_ns <= now) return handle != nullptr && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    HANDLE handles[2];
    DWORD count = 0;
    if (handle != nullptr) handles[count++] = handle;
    HANDLE timer = wait_timer();
    DWORD timeout = INFINITE;
    if (timer != nullptr) {
        // Relative due time in 100 ns units, rounded up so that it never ends early.
        LARGE_INTEGER due;
        due.QuadPart = -((deadline_ns - now + 99) / 100);
        if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            handles[count++] = timer;
        } else {
            timeout = static_cast<DWORD>(core::ms_rounded_up(deadline_ns - now));
        }
    } else {
        timeout = static_cast<DWORD>(core::ms_rounded_up(deadline_ns - now));
    }
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return handle != nullptr && woke == WAIT_OBJECT_0;
}

}  // namespace win32_backend
