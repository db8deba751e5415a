// Measures the real program in an Xvfb of its own:
//   cpu      CPU time over wall time and wake-ups while animating, the program
//            beside its spinning copy (key_pending never blocks)
//   pacing   frames per second against the clock's rate (core/clock.h) and the
//            longest frame, from the frame-timing copy of the program
//   startup  exec to the first presented title screen
//   memory   resident and private memory and threads while animating, on each
//            way of presenting this machine can take, and on the way a machine
//            with a GPU device but only software OpenGL takes (kavort_gpu)
//   displays CPU of the program and of the X server on each kind of X
//            display: depths 24, 16 and 30 at 1x and on a 1920 x 1080
//            screen (and 15 there), 3x, fullscreen between whole multiples and
//            at 2x, both present paths
//   remote   bytes sent to a TCP display without MIT-SHM (as with ssh -X) at
//            1x and 2x, and the frame rate and Esc through a 10 Mbit/s link
//   wayland  CPU of the program and of the compositor on a headless sway:
//            1x (a 640 x 480 output), output scale 2 (1280 x 960 pixels), and
//            a 1024 x 768 output the window fills; the program's memory,
//            threads and wake-ups beside them
// KAVORT_BENCH_PROGRAM measures another build in displays, remote and wayland (the
// 10 Mbit/s figures always come from this build's frame-timing copy).
// Usage: kavort_window_bench cpu|pacing|displays|remote|wayland [seconds]
//        kavort_window_bench startup [runs [another kavort]] | memory [another kavort]
//        kavort_window_bench displays seconds text   (the cases whose name holds text)
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "proc_stats.h"
#include "session.h"
#include "wayland_session.h"
#include "x_relay.h"

using namespace e2e;

namespace {

// One step of the program's clock, in seconds: the length of a frame.
constexpr double kStepSeconds = 1.0 / core::kTicksPerSecond;

struct Load {
    double program;  // share of one core
    double server;
    double wakeups;  // per second: the program's voluntary context switches
};

bool animate(Session& s, const char* name) {
    if (!s.ok()) {
        std::fprintf(stderr, "%s: %s\n", name, s.error().c_str());
        return false;
    }
    if (!s.start_animation()) {
        std::fprintf(stderr, "%s: the animation did not start\n", name);
        return false;
    }
    sleep_for(milliseconds(1000));
    return true;
}

// Ends the program as a user would (Esc, then the batch finishes) and waits
// for it to exit with status 0, so that its atexit handlers write their logs.
bool end_with_escape(Session& s, const char* name) {
    s.x().tap(XK_Escape);
    if (s.child().wait_exit(milliseconds(5000)) != 0) {
        std::fprintf(stderr, "%s did not end with status 0\n", name);
        return false;
    }
    return true;
}

// A scratch file name for a log the program writes at exit.
std::string log_path(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("kavort-" + std::string(what) + "-" + std::to_string(getpid()) + ".txt"))
        .string();
}

// The numbers of a log, one a line; the file is removed.
std::vector<long long> read_log(const std::string& path) {
    std::vector<long long> values;
    std::ifstream in(path);
    for (long long v; in >> v;) values.push_back(v);
    std::remove(path.c_str());
    return values;
}

std::optional<Load> measure_cpu(const std::string& program, double seconds, bool end) {
    Session s(program);
    if (!animate(s, program.c_str())) return std::nullopt;
    const auto program0 = bench::sample_process(s.child().pid());
    const double server0 = process_cpu_seconds(s.xvfb_pid());
    const auto start = Clock::now();
    sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
    const double wall = seconds_since(start);
    const auto program1 = bench::sample_process(s.child().pid());
    if (!program0.ok || !program1.ok) return std::nullopt;
    Load load{(program1.cpu_seconds - program0.cpu_seconds) / wall,
              (process_cpu_seconds(s.xvfb_pid()) - server0) / wall,
              static_cast<double>(program1.voluntary_switches - program0.voluntary_switches) / wall};
    if (!s.child().running()) return std::nullopt;
    if (end && !end_with_escape(s, program.c_str())) return std::nullopt;
    return load;
}

// The spinning copy's wait hook (bench/spin_wait.cpp) counts its calls and
// writes the count at exit. Spinning, it is called hundreds of thousands of
// times a second; the real wait comes back a few dozen times a second, and
// when the hook is not linked in there is no count at all.
constexpr double kLeastSpinCallsPerSecond = 1000;

int cpu(double seconds) {
    const auto blocking = measure_cpu(KAVORT_PROGRAM, seconds, false);
    const std::string spin_log = log_path("spin");
    setenv("KAVORT_SPIN_LOG", spin_log.c_str(), 1);
    const auto spinning = measure_cpu(KAVORT_SPIN_PROGRAM, seconds, true);
    unsetenv("KAVORT_SPIN_LOG");
    const std::vector<long long> spins = read_log(spin_log);
    if (!blocking || !spinning) return 1;
    if (spins.size() != 1) {
        std::fprintf(stderr, "kavort_spin wrote no count of its waits: its spinning wait is not linked in\n");
        return 1;
    }
    if (static_cast<double>(spins[0]) < kLeastSpinCallsPerSecond * seconds) {
        std::fprintf(stderr, "kavort_spin waited only %lld times in over %.0f s: it does not spin\n",
                     spins[0], seconds);
        return 1;
    }
    std::printf("animating for %.0f s in Xvfb, CPU time over wall time (one core = 100%%):\n", seconds);
    std::printf("  kavort           %6.2f%%   (Xvfb %.2f%%)\n", blocking->program * 100,
                blocking->server * 100);
    std::printf("  spinning copy    %6.2f%%   (Xvfb %.2f%%), %lld looks at the events\n",
                spinning->program * 100, spinning->server * 100, spins[0]);
    std::printf("  spinning / kavort: %.0f x; target for kavort: under 3%%: %s\n",
                spinning->program / blocking->program, blocking->program < 0.03 ? "met" : "MISSED");
    const double per_frame = blocking->wakeups / kFramesPerSecond;
    std::printf("  kavort wakes %.1f times a second: %.2f per frame (target at most 1.1): %s\n",
                blocking->wakeups, per_frame, per_frame <= 1.1 ? "met" : "MISSED");
    return 0;
}

int pacing(double seconds) {
    const std::string log = log_path("frames");
    setenv("KAVORT_FRAME_LOG", log.c_str(), 1);
    {
        Session s(KAVORT_PACED_PROGRAM);
        if (!animate(s, "kavort_paced")) return 1;
        sleep_for(milliseconds(static_cast<int>(seconds * 1000) + 500));
        if (!end_with_escape(s, "kavort_paced")) return 1;
    }
    unsetenv("KAVORT_FRAME_LOG");
    const std::vector<long long> frames = read_log(log);
    if (frames.empty()) {
        std::fprintf(stderr, "kavort_paced recorded no frames: its draw_frame hook is not linked in\n");
        return 1;
    }
    // A window of the given length, from the second second of the animation.
    if (frames.size() < 40) {
        std::fprintf(stderr, "only %zu frames recorded\n", frames.size());
        return 1;
    }
    const size_t first = static_cast<size_t>(1.0 / kStepSeconds);
    size_t last = first;
    while (last + 1 < frames.size() &&
           static_cast<double>(frames[last + 1] - frames[first]) * 1e-9 <= seconds)
        ++last;
    const double span = static_cast<double>(frames[last] - frames[first]) * 1e-9;
    const double fps = static_cast<double>(last - first) / span;
    const double clock_hz = 1.0 / kStepSeconds;
    double longest = 0;
    for (size_t i = first + 1; i <= last; ++i) {
        longest = std::max(longest, static_cast<double>(frames[i] - frames[i - 1]) * 1e-9);
    }
    std::printf("%zu frames in %.3f s: %.4f frames/s, clock %.4f Hz, off by %+.3f%% (target 0.5%%)\n",
                last - first, span, fps, clock_hz, (fps / clock_hz - 1) * 100);
    std::printf("longest frame %.1f ms = %.2f clock steps (target at most 2)\n", longest * 1000,
                longest / kStepSeconds);
    return 0;
}

// Exec to the title screen shown, in seconds, or nullopt.
std::optional<double> time_to_title(XClient& x, const std::string& display, const std::string& program) {
    Child child(program, display, Child::Input::kDevNull);
    std::optional<Window> w;
    bool shown = wait_until(
        [&] {
            if (!w) w = x.find_window_now(kWindowTitle);
            if (!w) return false;
            const auto p = x.grab(*w);
            return p && *p == title_picture();
        },
        milliseconds(10000), milliseconds(1));
    if (!shown) {
        std::fprintf(stderr, "%s: no title screen within 10 s\n", program.c_str());
        return std::nullopt;
    }
    const double t = seconds_since(child.launched_at());
    x.close_window(*w);
    child.wait_exit(milliseconds(5000));
    return t;
}

void print_startup(const char* name, int runs, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%s: exec to title screen shown, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", name,
                runs, times[times.size() / 2] * 1000, times.front() * 1000, times.back() * 1000);
}

// Another program, when named, takes turns with kavort in the same X server.
int startup(int runs, const std::optional<std::string>& other) {
    Xvfb xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "%s\n", xvfb.error().c_str());
        return 1;
    }
    XClient x(xvfb.display());
    std::vector<double> times, other_times;
    for (int i = 0; i < runs; ++i) {
        const auto t = time_to_title(x, xvfb.display(), KAVORT_PROGRAM);
        if (!t) return 1;
        times.push_back(*t);
        if (!other) continue;
        const auto o = time_to_title(x, xvfb.display(), *other);
        if (!o) return 1;
        other_times.push_back(*o);
    }
    print_startup("kavort", runs, times);
    if (other) print_startup(other->c_str(), runs, other_times);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("target: median under 25 ms: %s\n", median < 0.025 ? "met" : "MISSED");
    return 0;
}

struct PresentPath {
    const char* name;
    std::string program;
    const char* render_driver;  // SDL_RENDER_DRIVER, or null
    bool shrink;                // the window made smaller than 640 x 480
};

int memory(const std::optional<std::string>& other) {
    std::vector<PresentPath> paths = {
        {"own X image (MIT-SHM)", KAVORT_PROGRAM, nullptr, false},
        {"own X image, window 320 x 240", KAVORT_PROGRAM, nullptr, true},
        {"GPU device, software OpenGL only", KAVORT_GPU_PROGRAM, nullptr, false},
        {"SDL_RENDER_DRIVER=software", KAVORT_PROGRAM, "software", false},
    };
    if (other) paths.push_back({"the program named", *other, nullptr, false});
    std::printf("after 3 s of animation in Xvfb (target: under 15 MB resident, at most 2 threads):\n");
    bool all_met = true;
    for (const auto& path : paths) {
        if (path.render_driver != nullptr) setenv("SDL_RENDER_DRIVER", path.render_driver, 1);
        Session s(path.program);
        unsetenv("SDL_RENDER_DRIVER");
        if (!animate(s, path.name)) return 1;
        if (path.shrink) s.x().resize(s.window(), 320, 240);
        sleep_for(milliseconds(2000));
        const auto p = bench::sample_process(s.child().pid());
        if (!p.ok || !s.child().running()) {
            std::fprintf(stderr, "%s: the program ended\n", path.name);
            return 1;
        }
        const double resident = static_cast<double>(p.resident_kb) / 1024;
        const bool met = resident < 15 && p.threads <= 2;
        all_met = all_met && (met || other);
        std::printf("  %-34s %6.1f MB resident %5.1f MB private %3d threads: %s\n", path.name, resident,
                    static_cast<double>(p.private_kb) / 1024, p.threads, met ? "met" : "MISSED");
    }
    return all_met ? 0 : 1;
}

// The program the display and remote figures measure: KAVORT_BENCH_PROGRAM
// names another build of it, for figures before and after a change.
std::string program() {
    const char* other = std::getenv("KAVORT_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : KAVORT_PROGRAM;
}

struct DisplayCase {
    const char* name;
    XvfbSetup xvfb;
    bool fullscreen;
    bool software_renderer;
};

// The program on this display, animating: Enter at the title, after going
// fullscreen first when asked.
std::optional<Load> measure_display(const DisplayCase& c, double seconds) {
    if (c.software_renderer) setenv("SDL_RENDER_DRIVER", "software", 1);
    SessionSetup setup;
    setup.xvfb = c.xvfb;
    Session s(program(), setup);
    unsetenv("SDL_RENDER_DRIVER");
    if (!s.ok() || !s.wait_title()) {
        std::fprintf(stderr, "%s: %s %s\n", c.name, s.error().c_str(), s.ok() ? "no title" : "");
        return std::nullopt;
    }
    if (c.fullscreen && !s.x().grant_fullscreen(
                            s.window(), [&] { s.x().tap_with(XK_Alt_L, XK_Return); }, milliseconds(10000))) {
        std::fprintf(stderr, "%s: no fullscreen\n", c.name);
        return std::nullopt;
    }
    sleep_for(milliseconds(300));
    s.x().tap(XK_Return);
    sleep_for(milliseconds(1500));
    const double program0 = s.child().cpu_seconds();
    const double server0 = process_cpu_seconds(s.xvfb_pid());
    const long long switches0 = bench::sample_process(s.child().pid()).voluntary_switches;
    const auto start = Clock::now();
    sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
    const double wall = seconds_since(start);
    const Load load{
        (s.child().cpu_seconds() - program0) / wall, (process_cpu_seconds(s.xvfb_pid()) - server0) / wall,
        static_cast<double>(bench::sample_process(s.child().pid()).voluntary_switches - switches0) / wall};
    if (!s.child().running()) {
        std::fprintf(stderr, "%s: the program ended; standard error: %s\n", c.name,
                     s.child().errors().c_str());
        return std::nullopt;
    }
    return load;
}

int displays(double seconds, const std::string& only) {
    const DisplayCase cases[] = {
        {"24-bit, 1024 x 768 screen (1x)", {1024, 768, 24}, false, false},
        {"16-bit, 1024 x 768 screen (1x)", {1024, 768, 16}, false, false},
        {"30-bit, 1024 x 768 screen (1x)", {1024, 768, 30}, false, false},
        {"24-bit, 1920 x 1080 screen (2x)", {1920, 1080, 24}, false, false},
        {"16-bit, 1920 x 1080 screen (2x)", {1920, 1080, 16}, false, false},
        {"15-bit, 1920 x 1080 screen (2x)", {1920, 1080, 15}, false, false},
        {"30-bit, 1920 x 1080 screen (2x)", {1920, 1080, 30}, false, false},
        {"24-bit, 1920 x 1600 screen (3x)", {1920, 1600, 24}, false, false},
        {"24-bit, fullscreen 1366 x 768", {1366, 768, 24}, true, false},
        {"16-bit, fullscreen 1366 x 768", {1366, 768, 16}, true, false},
        {"24-bit, fullscreen 1920 x 1080", {1920, 1080, 24}, true, false},
        {"24-bit, fullscreen 1366 x 768, software renderer", {1366, 768, 24}, true, true},
        {"24-bit, fullscreen 1920 x 1080, software renderer", {1920, 1080, 24}, true, true},
    };
    std::printf("animating for %.0f s, CPU time over wall time (one core = 100%%):\n", seconds);
    int failed = 0;
    for (const DisplayCase& c : cases) {
        if (std::string(c.name).find(only) == std::string::npos) continue;
        const auto load = measure_display(c, seconds);
        if (!load) {
            ++failed;
            continue;
        }
        std::printf("  %-50s kavort %5.2f%%   X server %5.2f%%\n", c.name, load->program * 100,
                    load->server * 100);
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}

struct WaylandCase {
    const char* name;
    int width, height, scale;
    const char* render_driver;  // SDL_RENDER_DRIVER, or null
};

std::optional<Load> measure_wayland(const WaylandCase& c, double seconds) {
    Sway sway(c.width, c.height, c.scale);
    if (!sway.running()) {
        std::fprintf(stderr, "%s: %s\n", c.name, sway.error().c_str());
        return std::nullopt;
    }
    Child::Streams streams(Child::Input::kPipe);
    streams.environment = sway.client_environment();
    if (c.render_driver != nullptr)
        streams.environment.push_back(std::string("SDL_RENDER_DRIVER=") + c.render_driver);
    Child child(program(), "", streams);
    const Image title = scaled_picture(title_picture(), c.width, c.height);
    // The title as the window shows it, or for another build anything but
    // the empty output, then the line that starts the animation.
    const bool shown = wait_until(
        [&] {
            const auto shot = sway.screenshot();
            return shot && (differing_pixels(*shot, title) == 0 ||
                            std::count(shot->rgb.begin(), shot->rgb.end(), 0u) <
                                static_cast<long>(shot->rgb.size()) - 20000);
        },
        milliseconds(20000), milliseconds(50));
    if (!shown || !child.write_input("\n")) {
        std::fprintf(stderr, "%s: no window; standard error: %s\n", c.name, child.errors().c_str());
        return std::nullopt;
    }
    sleep_for(milliseconds(1500));
    const double program0 = child.cpu_seconds();
    const double server0 = process_cpu_seconds(sway.pid());
    const long long switches0 = bench::sample_process(child.pid()).voluntary_switches;
    const auto start = Clock::now();
    sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
    const double wall = seconds_since(start);
    const Load load{
        (child.cpu_seconds() - program0) / wall, (process_cpu_seconds(sway.pid()) - server0) / wall,
        static_cast<double>(bench::sample_process(child.pid()).voluntary_switches - switches0) / wall};
    if (!child.running()) {
        std::fprintf(stderr, "%s: the program ended; standard error: %s\n", c.name, child.errors().c_str());
        return std::nullopt;
    }
    const auto end = bench::sample_process(child.pid());
    std::printf("    %.1f MB resident, %.1f MB private, %d threads, %.1f wake-ups a second\n",
                static_cast<double>(end.resident_kb) / 1024, static_cast<double>(end.private_kb) / 1024,
                end.threads, load.wakeups);
    return load;
}

int wayland(double seconds) {
    const WaylandCase cases[] = {
        {"1x (640 x 480 output)", 640, 480, 1, nullptr},
        {"output scale 2 (1280 x 960 pixels)", 1280, 960, 2, nullptr},
        {"1024 x 768 output, window filling it", 1024, 768, 1, nullptr},
        {"1x, SDL_RENDER_DRIVER=software", 640, 480, 1, "software"},
    };
    std::printf("animating for %.0f s on a headless sway, CPU time over wall time (one core = 100%%):\n",
                seconds);
    int failed = 0;
    for (const WaylandCase& c : cases) {
        const auto load = measure_wayland(c, seconds);
        if (!load) {
            ++failed;
            continue;
        }
        std::printf("  %-50s kavort %5.2f%%   sway %5.2f%%\n", c.name, load->program * 100,
                    load->server * 100);
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}

std::vector<long long> read_frames(const std::string& log) {
    std::vector<long long> frames;
    std::ifstream in(log);
    for (long long t; in >> t;) frames.push_back(t);
    std::remove(log.c_str());
    return frames;
}

int remote(double seconds) {
    std::printf("a TCP display without MIT-SHM, through a relay counting bytes, %.0f s of animation:\n",
                seconds);
    for (const int scale : {1, 2}) {
        std::unique_ptr<XRelay> relay;
        SessionSetup setup;
        setup.xvfb = XvfbSetup{scale == 1 ? 1024 : 1920, scale == 1 ? 768 : 1080, 24, 1, false};
        setup.program_display = [&](const std::string& server) {
            relay = std::make_unique<XRelay>(server);
            return relay->ok() ? relay->display() : std::string();
        };
        Session s(program(), setup);
        if (!animate(s, "kavort")) return 1;
        const int64_t sent0 = relay->to_server(), received0 = relay->to_client();
        const auto start = Clock::now();
        sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
        const double wall = seconds_since(start);
        std::printf("  %dx: to the X server %8.1f KB/s, back %6.1f KB/s (target at 1x: at most 60 KB/s)\n",
                    scale, static_cast<double>(relay->to_server() - sent0) / wall / 1000,
                    static_cast<double>(relay->to_client() - received0) / wall / 1000);
        std::fflush(stdout);
    }
    // The frame-timing copy through a 10 Mbit/s link.
    const std::string log = "/tmp/kavort-frames-" + std::to_string(getpid()) + ".txt";
    setenv("KAVORT_FRAME_LOG", log.c_str(), 1);
    double esc_seconds = -1;
    {
        std::unique_ptr<XRelay> relay;
        SessionSetup setup;
        setup.xvfb = XvfbSetup{1024, 768, 24, 1, false};
        setup.program_display = [&](const std::string& server) {
            relay = std::make_unique<XRelay>(server, 10'000'000 / 8);
            return relay->ok() ? relay->display() : std::string();
        };
        Session s(KAVORT_PACED_PROGRAM, setup);
        if (!animate(s, "kavort_paced")) return 1;
        sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
        const auto pressed = Clock::now();
        s.x().tap(XK_Escape);
        if (s.child().wait_exit(milliseconds(20000)) != 0) {
            std::fprintf(stderr, "kavort_paced did not end with status 0\n");
            return 1;
        }
        esc_seconds = seconds_since(pressed);
    }
    const std::vector<long long> frames = read_frames(log);
    if (frames.size() < 40) {
        std::fprintf(stderr, "only %zu frames recorded\n", frames.size());
        return 1;
    }
    // The last `seconds` before Esc.
    size_t first = frames.size() - 1;
    while (first > 0 && static_cast<double>(frames.back() - frames[first - 1]) * 1e-9 <= seconds) --first;
    const double span = static_cast<double>(frames.back() - frames[first]) * 1e-9;
    std::printf("  1x through 10 Mbit/s: %.2f frames/s (clock %.2f Hz), Esc to exit %.2f s\n",
                static_cast<double>(frames.size() - 1 - first) / span, 1.0 / kStepSeconds, esc_seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const double amount = argc > 2 ? std::atof(argv[2]) : 0;
    if (what == "cpu") return cpu(amount > 0 ? amount : 10);
    if (what == "pacing") return pacing(amount > 0 ? amount : 10);
    const std::optional<std::string> other = argc > 3 ? std::optional<std::string>(argv[3]) : std::nullopt;
    if (what == "startup") return startup(amount > 0 ? static_cast<int>(amount) : 20, other);
    if (what == "memory") return memory(argc > 2 ? std::optional<std::string>(argv[2]) : std::nullopt);
    if (what == "displays") return displays(amount > 0 ? amount : 10, argc > 3 ? argv[3] : "");
    if (what == "remote") return remote(amount > 0 ? amount : 10);
    if (what == "wayland") return wayland(amount > 0 ? amount : 10);
    std::fprintf(stderr,
                 "usage: %s cpu|pacing|displays|remote|wayland [seconds] | startup [runs [another kavort]] | "
                 "memory [another kavort]\n",
                 argv[0]);
    return 2;
}
