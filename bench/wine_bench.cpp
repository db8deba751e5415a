// kavort.exe under wine beside the Linux program, each animating in an Xvfb
// of its own: CPU over wall time, and wake-ups a frame of the process and of
// its main thread (the one that runs the program; wine's own threads wake too).
//   kavort_wine_bench [seconds]
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "proc_stats.h"
#include "wine_prefix.h"

namespace {

using e2e::Session;

// Rates over the measured wall time, except threads, which is the count in the closing sample.
struct Load {
    double cpu;           // of one core
    double wakeups;       // the whole process, a second
    double main_wakeups;  // its main thread, a second
    double server_cpu;    // Xvfb
    int threads;
};

// Linux gives a process's main thread the process's own id, so its entry under task/ repeats pid.
// Returns -1 when the file cannot be read or has no such line, which measure takes as a failed
// sample.
long long main_thread_switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is 24 characters long, and atoll skips the white space before the number.
        // Matching at the line's start keeps out the nonvoluntary_ctxt_switches line.
        if (line.starts_with("voluntary_ctxt_switches:")) return std::atoll(line.c_str() + 24);
    }
    return -1;
}

// Takes the counters before and after one sleep and divides their differences by the time that
// passed: 0.5 CPU seconds over 10 s give cpu 0.05, printed as 5.00%. Returns nullopt if the
// animation does not start, a sample fails or the program has ended by the close.
std::optional<Load> measure(Session& s, const char* name, double seconds) {
    if (!s.ok() || !s.start_animation()) {
        std::fprintf(stderr, "%s: %s\n", name, s.ok() ? "the animation did not start" : s.error().c_str());
        return std::nullopt;
    }
    // Keeps the first two seconds of the animation out of the figures.
    e2e::sleep_for(e2e::milliseconds(2000));
    const pid_t pid = s.child().pid();
    const auto p0 = bench::sample_process(pid);
    const long long m0 = main_thread_switches(pid);
    const double x0 = e2e::process_cpu_seconds(s.xvfb_pid());
    const auto start = e2e::Clock::now();
    e2e::sleep_for(e2e::milliseconds(static_cast<int>(seconds * 1000)));
    // The real elapsed time, since a sleep can last longer than asked.
    const double wall = e2e::seconds_since(start);
    const auto p1 = bench::sample_process(pid);
    const long long m1 = main_thread_switches(pid);
    if (!p0.ok || !p1.ok || m0 < 0 || m1 < 0 || !s.child().running()) return std::nullopt;
    return Load{(p1.cpu_seconds - p0.cpu_seconds) / wall,
                static_cast<double>(p1.voluntary_switches - p0.voluntary_switches) / wall,
                static_cast<double>(m1 - m0) / wall, (e2e::process_cpu_seconds(s.xvfb_pid()) - x0) / wall,
                p1.threads};
}

void print(const char* name, const Load& l) {
    std::printf(
        "  %-22s %5.2f%% CPU (Xvfb %.2f%%), %d threads, %5.1f wake-ups/s = %.2f a frame; main thread %.1f/s "
        "= %.2f a frame\n",
        name, l.cpu * 100, l.server_cpu * 100, l.threads, l.wakeups, l.wakeups / e2e::kFramesPerSecond,
        l.main_wakeups, l.main_wakeups / e2e::kFramesPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    // Declared outside the blocks so the results outlive the sessions; the first session is
    // destroyed before the second is created.
    std::optional<Load> linux_load, wine_load;
    {
        Session s(KAVORT_PROGRAM);
        linux_load = measure(s, "kavort", seconds);
    }
    {
        // Declared before the session that uses it, so it is destroyed after it.
        windows_test::WinePrefix prefix;
        if (!prefix.ok()) {
            std::fprintf(stderr, "%s\n", prefix.error().c_str());
            return 1;
        }
        Session s(KAVORT_WINE, windows_test::wine_session(prefix, KAVORT_WINDOWS_PROGRAM));
        wine_load = measure(s, "kavort.exe under wine", seconds);
    }
    if (!linux_load || !wine_load) return 1;
    std::printf("animating for %.0f s, each in an Xvfb 1024 x 768 of its own (one core = 100%%):\n", seconds);
    print("kavort (Linux)", *linux_load);
    print("kavort.exe under wine", *wine_load);
    std::printf("  kavort.exe's main thread: %.2f wake-ups a frame (the goal: 1, one a clock step)\n",
                wine_load->main_wakeups / e2e::kFramesPerSecond);
    return 0;
}
