// The program and its screen saver beside xscreensaver's qix slowed to the same
// frame rate (-delay 54925 us, about 18.2 frames a second), each in a window of
// its own in an Xvfb of its own (the program's and the saver's at 640 x 480,
// 1x), measured in the same runs: program and X server CPU, wake-ups, memory
// and exec to the first window map. The saver runs with its defaults, the
// attract mode's commands included.
// Usage: kavort_peer_bench [runs] [seconds] [another kavort]
// Another build of kavort (an older commit, say) named last is measured in the
// same runs, beside the other two, in an Xvfb of its own.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proc_stats.h"
#include "session.h"

using namespace e2e;

namespace {

constexpr char kQix[] = "/usr/libexec/xscreensaver/qix";
constexpr char kQixDelay[] = "54925";

struct Figures {
    double cpu = 0;      // share of one core
    double server = 0;   // the same for its X server
    double wakeups = 0;  // per second
    double resident_mb = 0;
    double private_mb = 0;
    int threads = 0;
    double map_ms = 0;
};

// One program in its own X server, from exec to the end of a measurement.
struct Subject {
    std::unique_ptr<Xvfb> xvfb;
    std::unique_ptr<XClient> client;
    std::unique_ptr<Child> child;
    bench::ProcessSample program0, server0;
};

// Starts the program and waits for its first top-level window to be mapped:
// milliseconds from just before exec, or nullopt.
std::optional<double> launch(Subject& s, const std::string& path, std::vector<std::string> args) {
    s.xvfb = std::make_unique<Xvfb>();
    if (!s.xvfb->running()) {
        std::fprintf(stderr, "%s\n", s.xvfb->error().c_str());
        return std::nullopt;
    }
    s.client = std::make_unique<XClient>(s.xvfb->display());
    Display* dpy = s.client->display();
    if (dpy == nullptr) return std::nullopt;
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    Child::Streams streams(Child::Input::kDevNull);
    streams.args = std::move(args);
    s.child = std::make_unique<Child>(path, s.xvfb->display(), streams);
    if (!s.child->started()) return std::nullopt;
    std::optional<double> mapped;
    const auto deadline = Clock::now() + milliseconds(10000);
    while (!mapped && Clock::now() < deadline) {
        while (!mapped && XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == MapNotify && event.xmap.event == root) {
                mapped = seconds_since(s.child->launched_at()) * 1000;
            }
        }
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        if (!mapped) poll(&fd, 1, 5);
    }
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, True);
    if (!mapped) std::fprintf(stderr, "%s mapped no window within 10 s\n", path.c_str());
    return mapped;
}

// The saver draws from its first frame: lines in its window.
bool start_saver(Subject& s) {
    const auto w = s.client->find_window(kWindowTitle, kStartTimeout);
    if (!w) return false;
    return wait_until(
        [&] {
            const auto p = s.client->grab(*w);
            return p && animated(*p);
        },
        kPictureTimeout, milliseconds(5));
}

// Title screen, Enter, lines drawn: the animation runs.
bool start_kavort(Subject& s) {
    const auto w = s.client->find_window(kWindowTitle, kStartTimeout);
    if (!w) return false;
    s.client->focus(*w);
    const bool title = wait_until(
        [&] {
            const auto p = s.client->grab(*w);
            return p && *p == title_picture();
        },
        kPictureTimeout, milliseconds(5));
    if (!title) return false;
    s.client->tap(XK_Return);
    return wait_until(
        [&] {
            const auto p = s.client->grab(*w);
            return p && title_gone(*p) && animated(*p);
        },
        kPictureTimeout, milliseconds(5));
}

void begin(Subject& s) {
    s.program0 = bench::sample_process(s.child->pid());
    s.server0 = bench::sample_process(s.xvfb->pid());
}

std::optional<Figures> end(Subject& s, double wall, double map_ms) {
    const auto program = bench::sample_process(s.child->pid());
    const auto server = bench::sample_process(s.xvfb->pid());
    if (!program.ok || !server.ok || !s.program0.ok || !s.server0.ok) return std::nullopt;
    Figures f;
    f.cpu = (program.cpu_seconds - s.program0.cpu_seconds) / wall;
    f.server = (server.cpu_seconds - s.server0.cpu_seconds) / wall;
    f.wakeups = static_cast<double>(program.voluntary_switches - s.program0.voluntary_switches) / wall;
    f.resident_mb = static_cast<double>(program.resident_kb) / 1024;
    f.private_mb = static_cast<double>(program.private_kb) / 1024;
    f.threads = program.threads;
    f.map_ms = map_ms;
    return f;
}

double median(const std::vector<double>& values) {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

struct Column {
    std::vector<double> cpu, server, wakeups, resident, priv, threads, map;
    void add(const Figures& f) {
        cpu.push_back(f.cpu * 100);
        server.push_back(f.server * 100);
        wakeups.push_back(f.wakeups);
        resident.push_back(f.resident_mb);
        priv.push_back(f.private_mb);
        threads.push_back(f.threads);
        map.push_back(f.map_ms);
    }
};

double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

void row(const char* what, const char* unit, double kavort, double saver, double qix,
         std::optional<double> other) {
    std::printf("  %-28s %9.2f %-3s %9.2f %-3s %9.2f %-3s %7.2f %8.2f %8.2f", what, kavort, unit, saver, unit,
                qix, unit, ratio(kavort, qix), ratio(saver, kavort), ratio(saver, qix));
    if (other) std::printf("   %9.2f %-3s %7.2f", *other, unit, *other != 0 ? kavort / *other : 0.0);
    std::printf("\n");
}

// A kavort animating, measured from after its first second.
bool start_animating(Subject& s, const std::string& path, std::optional<double>& map) {
    map = launch(s, path, {});
    if (!map || !start_kavort(s)) {
        std::fprintf(stderr, "%s did not start animating\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 20;
    const std::optional<std::string> other_path =
        argc > 3 ? std::optional<std::string>(argv[3]) : std::nullopt;
    Column kavort, saver, qix, other;
    for (int run = 0; run < runs; ++run) {
        Subject k, v, q, o;
        std::optional<double> k_map, o_map;
        if (!start_animating(k, KAVORT_PROGRAM, k_map)) return 1;
        const auto v_map = launch(v, KAVORT_SAVER, {"--window"});
        if (!v_map || !start_saver(v)) {
            std::fprintf(stderr, "%s did not start animating\n", KAVORT_SAVER);
            return 1;
        }
        if (other_path && !start_animating(o, *other_path, o_map)) return 1;
        const auto q_map = launch(q, kQix, {"-delay", kQixDelay});
        if (!q_map) return 1;
        sleep_for(milliseconds(1000));
        begin(k);
        begin(v);
        begin(q);
        if (other_path) begin(o);
        const auto start = Clock::now();
        sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
        const double wall = seconds_since(start);
        const auto kf = end(k, wall, *k_map);
        const auto vf = end(v, wall, *v_map);
        const auto qf = end(q, wall, *q_map);
        const auto of = other_path ? end(o, wall, *o_map) : std::nullopt;
        const bool other_ok = !other_path || (of && o.child->running());
        if (!kf || !vf || !qf || !other_ok || !k.child->running() || !v.child->running() ||
            !q.child->running()) {
            std::fprintf(stderr, "a program ended during the measurement\n");
            return 1;
        }
        kavort.add(*kf);
        saver.add(*vf);
        qix.add(*qf);
        if (of) other.add(*of);
        std::printf(
            "run %d: kavort %.2f%% (Xvfb %.2f%%) %.1f wake-ups/s %.1f MB; "
            "saver %.2f%% (Xvfb %.2f%%) %.1f wake-ups/s %.1f MB; "
            "qix %.2f%% (Xvfb %.2f%%) %.1f wake-ups/s %.1f MB",
            run + 1, kf->cpu * 100, kf->server * 100, kf->wakeups, kf->resident_mb, vf->cpu * 100,
            vf->server * 100, vf->wakeups, vf->resident_mb, qf->cpu * 100, qf->server * 100, qf->wakeups,
            qf->resident_mb);
        if (of) {
            std::printf("; other %.2f%% (Xvfb %.2f%%) %.1f wake-ups/s %.1f MB", of->cpu * 100,
                        of->server * 100, of->wakeups, of->resident_mb);
        }
        std::printf("\n");
    }
    std::printf("%d runs x %.0f s, side by side, each in an Xvfb 1024x768x24 of its own\n", runs, seconds);
    if (other_path) std::printf("other: %s\n", other_path->c_str());
    std::printf("  %-28s %13s %13s %13s %7s %8s %8s", "", "kavort", "saver", "qix", "k/qix", "s/k", "s/qix");
    if (other_path) std::printf("   %13s %7s", "other", "/ other");
    std::printf("\n");
    // One figure of every column: the mean over the runs, or the median.
    const auto figure = [&](const char* what, const char* unit, std::vector<double> Column::*values,
                            bool use_mean) {
        const auto of = [&](const Column& c) { return use_mean ? mean(c.*values) : median(c.*values); };
        row(what, unit, of(kavort), of(saver), of(qix),
            other_path ? std::optional<double>(of(other)) : std::nullopt);
    };
    figure("program CPU (mean)", "%", &Column::cpu, true);
    figure("X server CPU (mean)", "%", &Column::server, true);
    figure("wake-ups per second (mean)", "/s", &Column::wakeups, true);
    figure("resident memory (median)", "MB", &Column::resident, false);
    figure("private memory (median)", "MB", &Column::priv, false);
    figure("threads (median)", "", &Column::threads, false);
    figure("exec to window map (median)", "ms", &Column::map, false);
    std::printf("kavort: %.2f wake-ups per frame, saver: %.2f (%.4f frames/s; target at most 2)\n",
                mean(kavort.wakeups) / kFramesPerSecond, mean(saver.wakeups) / kFramesPerSecond,
                kFramesPerSecond);
    // The saver is to cost no more than the desktop program in the same runs.
    std::printf("saver against kavort: CPU %s, resident memory %s\n",
                mean(saver.cpu) <= mean(kavort.cpu) ? "no higher" : "HIGHER",
                median(saver.resident) <= median(kavort.resident) ? "no higher" : "HIGHER");
    return 0;
}
