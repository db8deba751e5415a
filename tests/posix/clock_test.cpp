// The native backends' time base: a sleep until a deadline ends no earlier
// than the deadline, however often a signal interrupts it.
#include "posix/clock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include "core/clock.h"
#include "services/backend.h"

namespace {

void on_alarm(int) {}

TEST(PosixClock, SleepUntilOutlastsInterruptingSignals) {
    // A handler without SA_RESTART: each alarm interrupts the sleep.
    struct sigaction action {};
    action.sa_handler = on_alarm;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    const itimerval every_2ms{{0, 2000}, {0, 2000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every_2ms, nullptr), 0);

    const int64_t deadline = backend::elapsed_ns() + 40 * core::kNsPerMs;
    posix::sleep_until(deadline);
    const int64_t woke = backend::elapsed_ns();

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(woke, deadline);
}

}  // namespace
