// The program and its screen saver beside xscreensaver's qix slowed to the same
// frame rate (-delay 54925 us, about 18.2 frames a second), twice: drawing the
// same thing (one line, a trail of 99, hollow, opaque) and with its defaults
// (several filled, transparent shapes: other work). Each runs in a window of
// its own in an Xvfb of its own (the program's and the saver's at 640 x 480,
// 1x), measured in the same rounds: program and X server CPU (nanoseconds from
// /proc/PID/schedstat), wake-ups, memory and exec to the first window map;
// ratios are taken per round, then their median and range. The saver runs with
// its defaults, the attract mode's commands included.
// Usage: kavort_peer_bench [runs] [seconds] [another kavort]
//        kavort_peer_bench scale [runs] [seconds]   (1x beside 4x, scale() below)
// Another build of kavort (an older commit, say) named last is measured in the
// same runs, beside the other two, in an Xvfb of its own.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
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
// qix drawing what the program draws: one two-point line with a trail of 99,
// hollow and opaque, at the program's frame rate.
const std::vector<std::string> kQixSameWork = {
    "-segments", "99", "-count", "1", "-poly", "2", "-hollow", "-non-transparent", "-delay", kQixDelay};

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
// `on_root`: a program that draws on the root window maps none; 0 once started.
std::optional<double> launch(Subject& s, const std::string& path, std::vector<std::string> args,
                             const XvfbSetup& screen = XvfbSetup{}, bool on_root = false) {
    s.xvfb = std::make_unique<Xvfb>(screen);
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
    if (on_root) {
        XSelectInput(dpy, root, NoEventMask);
        return 0.0;
    }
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

double lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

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

// Per round, a / b of one figure: the programs ran side by side, so each
// round's ratio cancels what the machine did to all of them at that time.
std::vector<double> ratios(const Column& a, const Column& b, std::vector<double> Column::*values) {
    std::vector<double> r;
    for (size_t i = 0; i < (a.*values).size() && i < (b.*values).size(); ++i) {
        r.push_back(ratio((a.*values)[i], (b.*values)[i]));
    }
    return r;
}

// "median (lowest-highest)" of the per-round ratios, and whether the median is
// at or under the goal (0: no goal).
void ratio_cell(const std::vector<double>& r, double goal) {
    std::printf(" %5.2f (%4.2f-%4.2f)%-7s", median(r), lowest(r), highest(r),
                goal <= 0           ? ""
                : median(r) <= goal ? " met"
                                    : " MISSED");
}

// One line of per-round ratios a / b of one figure, each with its goal (0: none).
struct Ratio {
    const Column* a;
    const Column* b;
    double goal;
};
void ratio_line(const char* what, int width, std::vector<double> Column::*values,
                std::initializer_list<Ratio> pairs) {
    std::printf("  %-*s", width, what);
    for (const Ratio& r : pairs) ratio_cell(ratios(*r.a, *r.b, values), r.goal);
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

// The same three at 1x (a window of 640 x 480) and at 4x (2560 x 1920: the
// program fullscreen, the saver and qix on the root window), side by side:
// how CPU and memory follow the size of what is drawn.
int scale(int runs, double seconds) {
    XvfbSetup four;
    four.width = 2560;
    four.height = 1920;
    four.window_manager = false;  // fullscreen granted as a window manager would
    XvfbSetup one;
    one.window_manager = false;
    std::vector<std::string> qix_window = kQixSameWork, qix_root = kQixSameWork;
    qix_window.insert(qix_window.end(), {"-geometry", "640x480"});
    qix_root.push_back("-root");
    Column k1, k4, v1, v4, q1, q4;
    std::vector<double> saver_kb1, saver_kb4;
    for (int run = 0; run < runs; ++run) {
        Subject sk1, sk4, sv1, sv4, sq1, sq4;
        std::optional<double> map;
        map = launch(sk1, KAVORT_PROGRAM, {}, one);
        if (!map || !start_kavort(sk1)) return 1;
        map = launch(sk4, KAVORT_PROGRAM, {}, four);
        if (!map) return 1;
        const auto w = sk4.client->find_window(kWindowTitle, kStartTimeout);
        if (!w || !sk4.client->grant_fullscreen(
                      *w, [&] { sk4.client->tap_with(XK_Alt_L, XK_Return); }, milliseconds(10000))) {
            std::fprintf(stderr, "kavort did not go fullscreen\n");
            return 1;
        }
        if (!start_kavort(sk4)) return 1;
        map = launch(sv1, KAVORT_SAVER, {"--window"}, one);
        if (!map || !start_saver(sv1)) return 1;
        if (!launch(sv4, KAVORT_SAVER, {"--root"}, four, true)) return 1;
        if (!launch(sq1, kQix, qix_window, one)) return 1;
        if (!launch(sq4, kQix, qix_root, four, true)) return 1;
        sleep_for(milliseconds(1500));
        Subject* all[] = {&sk1, &sk4, &sv1, &sv4, &sq1, &sq4};
        for (Subject* x : all) begin(*x);
        const auto start = Clock::now();
        sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
        const double wall = seconds_since(start);
        Column* columns[] = {&k1, &k4, &v1, &v4, &q1, &q4};
        for (int i = 0; i < 6; ++i) {
            const auto f = end(*all[i], wall, 0);
            if (!f || !all[i]->child->running()) {
                std::fprintf(stderr, "a program ended during the measurement\n");
                return 1;
            }
            columns[i]->add(*f);
        }
        saver_kb1.push_back(static_cast<double>(process_resident_kb(sv1.child->pid())));
        saver_kb4.push_back(static_cast<double>(process_resident_kb(sv4.child->pid())));
        std::printf(
            "run %d: kavort %.3f%% / %.3f%%, saver %.3f%% / %.3f%%, qix %.3f%% / %.3f%% (1x / 4x); "
            "saver %.0f / %.0f kB anonymous\n",
            run + 1, k1.cpu.back(), k4.cpu.back(), v1.cpu.back(), v4.cpu.back(), q1.cpu.back(), q4.cpu.back(),
            saver_kb1.back(), saver_kb4.back());
    }
    std::printf(
        "%d runs x %.0f s, side by side; 1x: a 640x480 window in an Xvfb 1024x768x24; 4x: an Xvfb "
        "2560x1920x24, kavort fullscreen, the saver and qix (same work) on the root window\n",
        runs, seconds);
    std::printf("  per-round 4x / 1x, median (lowest-highest)   %-27s %-27s %-27s\n", "kavort", "saver",
                "qix");
    const auto line = [&](const char* what, std::vector<double> Column::*values, double goal) {
        ratio_line(what, 44, values, {{&k4, &k1, goal}, {&v4, &v1, goal}, {&q4, &q1, 0}});
    };
    line("program CPU (goal 1.1)", &Column::cpu, 1.1);
    line("X server CPU", &Column::server, 0);
    std::printf("  medians, 1x and 4x: kavort %.3f%% %.3f%%, saver %.3f%% %.3f%%, qix %.3f%% %.3f%%\n",
                median(k1.cpu), median(k4.cpu), median(v1.cpu), median(v4.cpu), median(q1.cpu),
                median(q4.cpu));
    std::vector<double> growth;
    for (size_t i = 0; i < saver_kb1.size(); ++i) growth.push_back((saver_kb4[i] - saver_kb1[i]) / 1024);
    std::printf(
        "  saver memory no file backs, 4x - 1x (goal at most 2 MB): %.2f MB (%.2f-%.2f) %s; "
        "1x %.1f MB, 4x %.1f MB\n",
        median(growth), lowest(growth), highest(growth), median(growth) <= 2 ? "met" : "MISSED",
        median(saver_kb1) / 1024, median(saver_kb4) / 1024);
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "scale") {
        return scale(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5,
                     argc > 3 ? std::max(1.0, std::atof(argv[3])) : 20);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 20;
    const std::optional<std::string> other_path =
        argc > 3 ? std::optional<std::string>(argv[3]) : std::nullopt;
    // Clock ticks (10 ms) are too coarse for programs under 1 % of a core.
    if (!std::ifstream("/proc/self/schedstat")) {
        std::fprintf(stderr, "no /proc/PID/schedstat here: CPU time in nanoseconds cannot be read\n");
        return 1;
    }
    Column kavort, saver, same, defaults, other;
    for (int run = 0; run < runs; ++run) {
        Subject k, v, m, q, o;
        std::optional<double> k_map, o_map;
        if (!start_animating(k, KAVORT_PROGRAM, k_map)) return 1;
        const auto v_map = launch(v, KAVORT_SAVER, {"--window"});
        if (!v_map || !start_saver(v)) {
            std::fprintf(stderr, "%s did not start animating\n", KAVORT_SAVER);
            return 1;
        }
        if (other_path && !start_animating(o, *other_path, o_map)) return 1;
        const auto m_map = launch(m, kQix, kQixSameWork);
        if (!m_map) return 1;
        const auto q_map = launch(q, kQix, {"-delay", kQixDelay});
        if (!q_map) return 1;
        sleep_for(milliseconds(1000));
        begin(k);
        begin(v);
        begin(m);
        begin(q);
        if (other_path) begin(o);
        const auto start = Clock::now();
        sleep_for(milliseconds(static_cast<int>(seconds * 1000)));
        const double wall = seconds_since(start);
        const auto kf = end(k, wall, *k_map);
        const auto vf = end(v, wall, *v_map);
        const auto mf = end(m, wall, *m_map);
        const auto qf = end(q, wall, *q_map);
        const auto of = other_path ? end(o, wall, *o_map) : std::nullopt;
        const bool other_ok = !other_path || (of && o.child->running());
        if (!kf || !vf || !mf || !qf || !other_ok || !k.child->running() || !v.child->running() ||
            !m.child->running() || !q.child->running()) {
            std::fprintf(stderr, "a program ended during the measurement\n");
            return 1;
        }
        kavort.add(*kf);
        saver.add(*vf);
        same.add(*mf);
        defaults.add(*qf);
        if (of) other.add(*of);
        const auto show = [](const char* name, const Figures& f) {
            std::printf(" %s %.3f%% (Xvfb %.3f%%) %.1f wake-ups/s %.1f MB;", name, f.cpu * 100,
                        f.server * 100, f.wakeups, f.resident_mb);
        };
        std::printf("run %d:", run + 1);
        show("kavort", *kf);
        show("saver", *vf);
        show("qix same work", *mf);
        show("qix defaults", *qf);
        if (of) show("other", *of);
        std::printf("\n");
    }
    std::printf(
        "%d runs x %.0f s, side by side, each in an Xvfb 1024x768x24 of its own; CPU from "
        "/proc/PID/schedstat\n",
        runs, seconds);
    std::printf("qix same work: qix");
    for (const auto& a : kQixSameWork) std::printf(" %s", a.c_str());
    std::printf("\nqix defaults:  qix -delay %s\n", kQixDelay);
    if (other_path) std::printf("other: %s\n", other_path->c_str());

    // Each program's figures: the median over the rounds.
    std::printf("\n  %-26s %12s %12s %12s %12s", "medians", "kavort", "saver", "qix same", "qix default");
    if (other_path) std::printf(" %12s", "other");
    std::printf("\n");
    const auto figure = [&](const char* what, const char* unit, std::vector<double> Column::*values,
                            double scale) {
        std::printf("  %-26s", what);
        for (const Column* c : {&kavort, &saver, &same, &defaults}) {
            std::printf(" %9.3f %-2s", median(c->*values) * scale, unit);
        }
        if (other_path) std::printf(" %9.3f %-2s", median(other.*values) * scale, unit);
        std::printf("\n");
    };
    figure("program CPU", "%", &Column::cpu, 1);
    figure("X server CPU", "%", &Column::server, 1);
    figure("wake-ups a second", "/s", &Column::wakeups, 1);
    figure("wake-ups a frame", "", &Column::wakeups, 1 / kFramesPerSecond);
    figure("resident memory", "MB", &Column::resident, 1);
    figure("private memory", "MB", &Column::priv, 1);
    figure("threads", "", &Column::threads, 1);
    figure("exec to window map", "ms", &Column::map, 1);

    // The per-round ratios against qix doing the same work, and the goals.
    std::printf("\n  per-round ratios, median (lowest-highest), goal\n");
    std::printf("  %-26s %-27s %-27s %-27s\n", "", "kavort / qix same work", "saver / qix same work",
                "kavort / qix defaults");
    const auto ratio_row = [&](const char* what, std::vector<double> Column::*values, double goal) {
        ratio_line(what, 26, values,
                   {{&kavort, &same, goal}, {&saver, &same, goal}, {&kavort, &defaults, 0}});
    };
    ratio_row("program CPU (goal 0.9)", &Column::cpu, 0.9);
    ratio_row("X server CPU (goal 0.9)", &Column::server, 0.9);
    ratio_row("wake-ups", &Column::wakeups, 0);
    ratio_row("resident memory", &Column::resident, 0);
    ratio_row("exec to window map", &Column::map, 0);
    const auto per_frame = [](const Column& c) { return median(c.wakeups) / kFramesPerSecond; };
    std::printf("wake-ups a frame (goal 1.1): kavort %.2f %s, saver %.2f %s (%.4f frames/s)\n",
                per_frame(kavort), per_frame(kavort) <= 1.1 ? "met" : "MISSED", per_frame(saver),
                per_frame(saver) <= 1.1 ? "met" : "MISSED", kFramesPerSecond);
    return 0;
}
