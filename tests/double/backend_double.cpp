/*
 * Each hook answers from the one Double that hooks() returns and leaves its trace there, so a test
 * steers the code under test by setting fields and callbacks. No real time passes: the clock is a
 * number that elapsed_ns and wait_until move.
 */
#include "backend_double.h"

#include <cstdlib>

#include "services/backend.h"

namespace backend_double {

Double& hooks() {
    static Double the_double;
    return the_double;
}

namespace {

void record(const char* call) {
    if (hooks().record_calls) hooks().calls.emplace_back(call);
}

}  // namespace

}  // namespace backend_double

namespace backend {

using backend_double::hooks;
using backend_double::record;

int64_t elapsed_ns() { return hooks().now += hooks().step; }

bool video_open() {
    record("open");
    if (hooks().open_succeeds) hooks().active = true;
    return hooks().open_succeeds;
}

void video_close() {
    record("close");
    hooks().active = false;
}

bool video_active() { return hooks().active; }

void video_redraw_needed() { record("redraw"); }

void pump_events() {
    record("pump");
    if (hooks().on_pump) hooks().on_pump();
}

void wait_until(int64_t deadline_ns) {
    backend_double::Double& d = hooks();
    record("wait");
    if (d.record_calls) d.deadlines.push_back(deadline_ns);
    ++d.waits;
    // A deadline already past leaves the clock alone: with now at 100, waiting until 80 keeps 100.
    if (deadline_ns > d.now) d.now = deadline_ns;
    if (d.on_wait) d.on_wait(d.waits);
}

void exit_process(int status) {
    if (hooks().on_exit) hooks().on_exit(status);
    std::exit(status);
}

}  // namespace backend
