// The screen saver: the animation as an xscreensaver hack. Keeps its closed
// standard descriptors from the display connection, reads its options, arms
// SIGTERM and SIGINT to end it at once, starts the random sequence at a
// point of this run's own (or --seed's), gives the start options as key
// commands for the animation to read before its first frame, and runs it.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation.h"
#include "core/keyboard.h"
#include "posix/descriptors.h"
#include "saver/saver_backend.h"
#include "saver/saver_options.h"
#include "services/services.h"

namespace {

// How xscreensaver stops a hack: status 0, nothing else done (only
// async-signal-safe calls here).
void end_at_once(int) { _exit(0); }

// What sets this run apart from one started at the same moment (xscreensaver
// starts one saver per monitor together): the process id, and the time.
uint64_t run_entropy() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(getpid()) << 32 ^ static_cast<uint64_t>(now.tv_sec) * 1000000000u ^
           static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file, so that the display connection takes none of 0 to 2.
    posix::open_closed_standard_descriptors();
    const saver::ParseResult parsed = saver::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::fprintf(stderr, "kavort: %s\n", parsed.error.c_str());
        return 1;
    }
    if (parsed.options.help) {
        std::fputs(saver::usage_text().c_str(), stdout);
        return 0;
    }
    saver::Options options = parsed.options;
    std::string error;
    if (!saver::take_environment_window(options, std::getenv("XSCREENSAVER_WINDOW"), error)) {
        std::fprintf(stderr, "kavort: %s\n", error.c_str());
        return 1;
    }

    struct sigaction action {};
    action.sa_handler = end_at_once;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const uint64_t entropy = run_entropy();
    services::g_random_state = saver::random_start(options, entropy);
    saver_backend::configure(options, saver::attract_seed(options, entropy));
    for (uint8_t code : saver::start_keys(options)) core::key_queue_push(services::g_keys, &code, 1);
    return run_program();
}
