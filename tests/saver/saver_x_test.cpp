// The screen saver as xscreensaver and its users run it, each test in an Xvfb
// of its own: Debian's xscreensaver starting and stopping it on its window, a
// preview window it is given and that is resized, its own window, the attract
// mode's commands seen on the picture, the start options, how it ends, and its
// command line's refusals.
// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/placement.h"
#include "session.h"
#include "x_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Generous: only a hang fails them on a loaded machine.
constexpr milliseconds kSaverTimeout{60000};

std::string hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

Child::Streams saver_args(std::vector<std::string> args, Child::Input input = Child::Input::kDevNull) {
    Child::Streams streams(input);
    streams.args = std::move(args);
    return streams;
}

// Colors with at least `min_pixels` pixels each, black left out.
int distinct_colors(const Picture& p, int min_pixels) {
    std::map<uint32_t, int> count;
    for (uint32_t v : p.rgb)
        if (v != 0) ++count[v];
    return static_cast<int>(std::count_if(count.begin(), count.end(),
                                          [&](const auto& entry) { return entry.second >= min_pixels; }));
}

// Mirrored across the screen's centre, judged within a pixel: a line and its
// mirror image may round half-way points apart, and a picture grabbed while a
// present is under way may hold one frame's lines without their copies.
bool mirrored(const Picture& p, Axis axis) { return lit_count(p) >= 500 && mirror_match(p, axis, 1) >= 0.95; }
bool mirrored_both(const Picture& p) {
    return mirrored(p, Axis::kLeftRight) && mirrored(p, Axis::kTopBottom);
}
// Far from mirrored in either axis.
bool plain(const Picture& p) {
    return mirror_match(p, Axis::kLeftRight, 1) < 0.6 && mirror_match(p, Axis::kTopBottom, 1) < 0.6;
}

// The saver's picture in a window of exactly 640 x 480 or a whole multiple.
std::optional<Picture> wait_grab(XClient& x, Window w, const std::function<bool(const Picture&)>& want,
                                 milliseconds timeout = kSaverTimeout) {
    std::optional<Picture> seen;
    const bool found = wait_until(
        [&] {
            seen = x.grab(w);
            return seen && want(*seen);
        },
        timeout, milliseconds(20));
    return found ? seen : std::nullopt;
}

// The lines move: a second picture of lines that differs from the first.
bool ribbon_moves(XClient& x, Window w) {
    const auto first = wait_grab(x, w, [](const Picture& p) { return animated(p); });
    if (!first) return false;
    return wait_grab(x, w, [&](const Picture& p) { return animated(p) && !(p == *first); }).has_value();
}

// What every test on a display starts with: an Xvfb of its own and an X
// client on it (the test fails at once when either cannot be had), 640 x 480
// unless a suite asks for another size; windows of the test's own there, and
// the saver started on that display.
class SaverX : public ::testing::Test {
protected:
    explicit SaverX(XvfbSetup screen = XvfbSetup{640, 480}) : screen_(screen) {}

    void SetUp() override {
        server_.emplace(screen_);
        ASSERT_TRUE(server_->running()) << server_->error();
        client_.emplace(server_->display());
        ASSERT_TRUE(client_->connected());
    }

    const std::string& display() const { return server_->display(); }
    XClient& x() { return *client_; }

    // A window of the test's own, as a settings dialog makes one for its preview.
    Window make_window(unsigned width, unsigned height) {
        Display* d = x().display();
        const int screen = DefaultScreen(d);
        const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, width, height, 0,
                                             BlackPixel(d, screen), BlackPixel(d, screen));
        XMapWindow(d, w);
        x().sync();
        return w;
    }

    Child start_saver(const Child::Streams& streams) { return Child(KAVORT_SAVER, display(), streams); }
    // The saver on window `w`, with these options besides.
    Child start_saver_on(Window w, std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"--window-id", hex(w)});
        return start_saver(saver_args(std::move(options)));
    }

private:
    XvfbSetup screen_;
    std::optional<Xvfb> server_;
    std::optional<XClient> client_;
};

// A screen of 1280 x 960: a window covering it shows the picture at 2x.
class SaverLargeScreen : public SaverX {
protected:
    SaverLargeScreen() : SaverX(XvfbSetup{1280, 960}) {}
};

// ---- under xscreensaver --------------------------------------------------

// The processes whose command line starts with `program`: the saver copy
// xscreensaver runs. A process that has ended (a zombie) has none.
std::vector<pid_t> processes_of(const std::string& program) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline");
        std::string first;
        if (std::getline(in, first, '\0') && first == program) found.push_back(std::stoi(name));
    }
    return found;
}

std::string environment_variable(pid_t pid, const std::string& variable) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
    std::string entry;
    while (std::getline(in, entry, '\0'))
        if (entry.starts_with(variable + "=")) return entry.substr(variable.size() + 1);
    return "";
}

// A home for the unprivileged user xscreensaver runs as, and a copy of the
// saver that user may run, in a temporary folder; removed at the end.
class SaverHome {
public:
    static constexpr uid_t kUser = 65534;  // nobody

    SaverHome() {
        std::string pattern = (fs::temp_directory_path() / "kavort-saver-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        home_ = dir_ / "home";
        program_ = (dir_ / "kavort").string();
        fs::create_directory(home_);
        fs::copy_file(KAVORT_SAVER, program_);
        chmod(dir_.c_str(), 0755);
        chmod(program_.c_str(), 0755);
        std::ofstream(home_ / ".xscreensaver") << "mode: one\n"
                                                  "selected: 0\n"
                                                  "lock: False\n"
                                                  "splash: False\n"
                                                  "fade: False\n"
                                                  "unfade: False\n"
                                                  // The line the man page gives, named KAVORT.
                                                  "programs: \"KAVORT\"  "
                                               << program_ << " --root\n";
        ok_ = chown(home_.c_str(), kUser, kUser) == 0 &&
              chown((home_ / ".xscreensaver").c_str(), kUser, kUser) == 0;
    }
    ~SaverHome() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    SaverHome(const SaverHome&) = delete;
    SaverHome& operator=(const SaverHome&) = delete;

    bool ok() const { return ok_; }
    std::string home() const { return home_.string(); }
    const std::string& program() const { return program_; }

private:
    fs::path dir_, home_;
    std::string program_;
    bool ok_ = false;
};

// xscreensaver-command with one option; its exit status (nullopt when it hung).
std::optional<int> xscreensaver_command(const std::string& display, const std::string& option,
                                        std::string* errors = nullptr) {
    Child command("/usr/bin/xscreensaver-command", display, saver_args({option}));
    const auto status = command.wait_exit(kSaverTimeout);
    if (errors != nullptr) *errors = command.errors();
    return status;
}

// Whether process `pid` is gone or a zombie (which has no command line).
bool has_ended(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    return in.peek() == std::ifstream::traits_type::eof();
}

// The parent of process `pid`, from /proc; -1 when it cannot be read.
pid_t parent_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // "pid (name) state ppid ...": the name may hold spaces, not a closing parenthesis and a space.
    const size_t close = line.rfind(") ");
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

// xscreensaver as user nobody (it refuses to run as root) on the test's
// display with -verbose, its screen blanked with -activate, and the one saver
// copy it runs there.
class SaverUnderXScreenSaver : public SaverLargeScreen {
protected:
    void TearDown() override {
        if (!xscreensaver_) return;
        xscreensaver_command(display(), "-exit");
        xscreensaver_->wait_exit(milliseconds(10000));
    }

    // The saver's pid once it runs on xscreensaver's window and its ribbon moves.
    void activate() {
        ASSERT_TRUE(home_.ok()) << "cannot set up a home for user " << SaverHome::kUser;
        Child::Streams streams(Child::Input::kDevNull);
        streams.args = {"--reuid=65534", "--regid=65534", "--clear-groups",
                        "xscreensaver",  "-no-splash",    "-verbose"};
        streams.environment = {"HOME=" + home_.home()};
        xscreensaver_.emplace("/usr/bin/setpriv", display(), streams);
        ASSERT_TRUE(xscreensaver_->started());

        // -activate fails until xscreensaver runs and has claimed the display.
        std::string errors;
        ASSERT_TRUE(wait_until([&] { return xscreensaver_command(display(), "-activate", &errors) == 0; },
                               kSaverTimeout, milliseconds(200)))
            << "xscreensaver-command -activate: " << errors << "\nxscreensaver: " << log();

        std::vector<pid_t> savers;
        ASSERT_TRUE(wait_until([&] { return !(savers = processes_of(home_.program())).empty(); },
                               kSaverTimeout, milliseconds(20)))
            << "xscreensaver started no saver: " << log();
        ASSERT_EQ(savers.size(), 1u);
        saver_ = savers[0];
        const std::string window = environment_variable(saver_, "XSCREENSAVER_WINDOW");
        EXPECT_FALSE(window.empty()) << "the saver was given no window";
        EXPECT_NE(std::stoul(window, nullptr, 0), DefaultRootWindow(x().display()));

        // xscreensaver's window covers the screen, 1280 x 960: the picture at 2x.
        EXPECT_TRUE(ribbon_moves(x(), DefaultRootWindow(x().display())))
            << "no moving ribbon on the screen; xscreensaver: " << log();
    }

    // -deactivate, then the seconds until no saver copy runs (nullopt: still
    // one after 10 s).
    std::optional<double> deactivate() {
        EXPECT_EQ(xscreensaver_command(display(), "-deactivate"), 0);
        const auto asked = Clock::now();
        const bool ended = wait_until([&] { return processes_of(home_.program()).empty(); },
                                      milliseconds(10000), milliseconds(10));
        const double took = seconds_since(asked);
        std::printf("the saver ended %.3f s after -deactivate\n", took);
        if (!ended) return std::nullopt;
        return took;
    }

    std::string log() const { return xscreensaver_ ? xscreensaver_->errors() : ""; }

    SaverHome home_;
    std::optional<Child> xscreensaver_;
    pid_t saver_ = -1;
};

TEST_F(SaverUnderXScreenSaver, ActivateRunsItOnTheSaverWindowAndDeactivateEndsItAtOnce) {
    activate();
    if (HasFatalFailure()) return;
    const auto took = deactivate();
    ASSERT_TRUE(took) << "the saver still runs 10 s after -deactivate; xscreensaver: " << log();
    EXPECT_LT(*took, 2.0) << "the saver took " << *took << " s to end; xscreensaver: " << log();
}

// xscreensaver unblanks at once, but its display process, which runs the saver,
// hears of it through an Xt signal wake-up that a signal arriving just before
// its wait misses until its next timer or event, seconds later. The saver
// ends on xscreensaver's own word (its status on the root window) instead, and
// its end wakes the display process. Here that process is stopped while
// -deactivate is sent, as a missed wake-up leaves it, and let go afterwards.
TEST_F(SaverUnderXScreenSaver, DeactivateEndsItAtOnceWhileTheDisplayProcessIsLate) {
    activate();
    if (HasFatalFailure()) return;
    const pid_t display_process = parent_of(saver_);
    ASSERT_GT(display_process, 1);
    ASSERT_EQ(kill(display_process, SIGSTOP), 0);
    const auto took = deactivate();
    kill(display_process, SIGCONT);
    ASSERT_TRUE(took) << "the saver still runs 10 s after -deactivate; xscreensaver: " << log();
    EXPECT_LT(*took, 2.0) << "the saver took " << *took << " s to end; xscreensaver: " << log();
    // Let go, the display process takes its window away and ends.
    EXPECT_TRUE(wait_until([&] { return has_ended(display_process); }, milliseconds(10000)))
        << "xscreensaver's display process still runs; xscreensaver: " << log();
}

// ---- a window it is given ----------------------------------------------------

// A screen of 1600 x 1200, room for the window at each size it is given.
class SaverPreview : public SaverX {
protected:
    SaverPreview() : SaverX(XvfbSetup{1600, 1200}) {}
};

TEST_F(SaverPreview, DrawsInTheGivenWindowAndFollowsItsSize) {
    const Window w = make_window(640, 480);
    Child saver = start_saver_on(w, {"--mirror", "both", "--vary", "0"});
    ASSERT_TRUE(saver.started());

    const auto small =
        wait_grab(x(), w, [](const Picture& p) { return animated(p, 2000) && mirrored_both(p); });
    ASSERT_TRUE(small) << "no mirrored picture in the 640 x 480 window; standard error: " << saver.errors();

    // At twice the size the picture fills the window at 2x, still mirrored
    // about the window's centre; a picture left at its old size would fill
    // the top left quarter only.
    x().resize(w, 1280, 960);
    const auto large =
        wait_grab(x(), w, [](const Picture& p) { return animated(p, 2000) && mirrored_both(p); });
    ASSERT_TRUE(large) << "no mirrored 2x picture after the resize";

    // A wide window: the picture in the largest 4:3 area, centred, black around it.
    constexpr int kWide = 1000, kLow = 500;
    x().resize(w, kWide, kLow);
    const core::Placement place = core::place_picture(kWide, kLow);
    auto inside = [&](int px, int py) {
        return px >= place.x && px < place.x + place.width && py >= place.y && py < place.y + place.height;
    };
    std::optional<Image> wide;
    int outside = -1, lit = 0, left = 0, right = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            wide = x().grab_window(w);
            if (!wide || wide->width != kWide || wide->height != kLow) return false;
            outside = lit = left = right = 0;
            for (int py = 0; py < kLow; ++py) {
                for (int px = 0; px < kWide; ++px) {
                    if (wide->at(px, py) == 0) continue;
                    if (!inside(px, py)) {
                        ++outside;
                        continue;
                    }
                    ++lit;
                    left += px < place.x + place.width / 2;
                    right += px >= place.x + place.width / 2;
                }
            }
            // Mirrored left to right about the placed picture's centre: the
            // two halves hold about as many lit pixels.
            return outside == 0 && lit >= 2000 && std::abs(left - right) < lit / 10;
        },
        kSaverTimeout, milliseconds(20)))
        << "the wide window shows " << outside << " lit pixels outside the picture at " << place.x << ","
        << place.y << " " << place.width << "x" << place.height << ", " << lit << " inside (" << left
        << " left, " << right << " right)";
    EXPECT_TRUE(saver.running());
}

// --root without xscreensaver: the root window, or the window named in
// XSCREENSAVER_WINDOW (hex, as xscreensaver writes it) when there is one.
using SaverRoot = SaverLargeScreen;

TEST_F(SaverRoot, DrawsOnTheRootWindowOrTheOneXScreenSaverNames) {
    {
        Child::Streams streams = saver_args({"--root"});
        streams.environment = {"XSCREENSAVER_WINDOW="};
        Child saver = start_saver(streams);
        EXPECT_TRUE(ribbon_moves(x(), DefaultRootWindow(x().display()))) << saver.errors();
    }
    // The root window shows what the first saver left; the window covers it.
    const Window w = make_window(640, 480);
    Child::Streams streams = saver_args({"--root"});
    streams.environment = {"XSCREENSAVER_WINDOW=" + hex(w)};
    Child saver = start_saver(streams);
    EXPECT_TRUE(ribbon_moves(x(), w)) << saver.errors();
}

// ---- the attract mode and the start options ----------------------------------

// Starting from a ribbon of 10 lines, which never shows more than two batches
// of ten frames and so never more than two colors (a recolor changes a whole
// color), a third color means a longer ribbon; a mirror image means h or v.
using SaverAttract = SaverX;

TEST_F(SaverAttract, ShowsMirrorImagesAndANewRibbonLengthOfItsOwn) {
    Child saver = start_saver(saver_args({"--window", "--tail", "10", "--vary", "1.5"}));
    ASSERT_TRUE(saver.started());
    const auto w = x().find_window(kWindowTitle, kSaverTimeout);
    ASSERT_TRUE(w) << "no window of its own; standard error: " << saver.errors();

    bool mirror = false, longer = false;
    int pictures = 0, colorful = 0;
    const auto start = Clock::now();
    wait_until(
        [&] {
            const auto p = x().grab(*w);
            if (!p) return false;
            ++pictures;
            mirror = mirror || mirrored(*p, Axis::kLeftRight) || mirrored(*p, Axis::kTopBottom);
            // Twice running: a grab during a recolor's present may hold both shades of one color.
            colorful = distinct_colors(*p, 30) >= 3 ? colorful + 1 : 0;
            longer = longer || colorful >= 2;
            return mirror && longer;
        },
        milliseconds(240000), milliseconds(50));
    std::printf("after %.1f s and %d pictures: mirror image %s, longer ribbon %s\n", seconds_since(start),
                pictures, mirror ? "seen" : "not seen", longer ? "seen" : "not seen");
    EXPECT_TRUE(mirror) << "no mirror image in " << pictures << " pictures";
    EXPECT_TRUE(longer) << "the ribbon never showed more than two colors in " << pictures << " pictures";
}

// With --vary 0 nothing changes by itself: a ribbon of 10 lines stays at two
// colors at most and unmirrored. With --mirror both every picture is
// mirrored from the first: the keys are read before any picture is shown.
TEST_F(SaverAttract, NoneWithVaryZero) {
    const Window w = make_window(640, 480);
    Child saver = start_saver_on(w, {"--tail", "10", "--vary", "0"});
    ASSERT_TRUE(saver.started());
    // 200 frames at least: ten times the mean interval of --vary 1.5's commands.
    int pictures = 0, wide = 0, mirror = 0;
    const auto start = Clock::now();
    wait_until(
        [&] {
            const auto p = x().grab(w);
            if (p && animated(*p, 500)) {
                ++pictures;
                wide += distinct_colors(*p, 30) >= 3;
                mirror += mirrored(*p, Axis::kLeftRight) || mirrored(*p, Axis::kTopBottom);
            }
            return seconds_since(start) >= 11 && pictures >= 100;
        },
        kSaverTimeout, milliseconds(50));
    EXPECT_GE(pictures, 100);
    EXPECT_EQ(wide, 0) << "more than two colors with a ribbon of 10 lines";
    EXPECT_EQ(mirror, 0) << "mirror images without --mirror";
}

TEST_F(SaverAttract, MirrorBothShowsOnlyMirroredPicturesFromTheStart) {
    const Window w = make_window(640, 480);
    Child::Streams streams =
        saver_args({"--window-id", hex(w), "--mirror", "both", "--vary", "0"}, Child::Input::kFile);
    streams.file_bytes = "\n\n\n\n";
    Child saver = start_saver(streams);
    ASSERT_TRUE(saver.started());
    // From the first pictures of a few lines on: a picture grabbed while a
    // present is under way may miss a frame's copies, so nearly all, not all.
    int pictures = 0, both = 0, unmirrored = 0;
    wait_until(
        [&] {
            const auto p = x().grab(w);
            if (p && lit_count(*p) >= 2000) {
                ++pictures;
                both += mirrored_both(*p);
                unmirrored += plain(*p);
            }
            return pictures >= 60;
        },
        kSaverTimeout, milliseconds(20));
    ASSERT_GE(pictures, 60);
    std::printf("%d of %d pictures mirrored both ways\n", both, pictures);
    EXPECT_GE(both, pictures * 9 / 10);
    EXPECT_EQ(unmirrored, 0);
    // No title text on standard output, and standard input left unread.
    EXPECT_EQ(saver.output(), "");
    std::ifstream info("/proc/" + std::to_string(saver.pid()) + "/fdinfo/0");
    std::string first;
    std::getline(info, first);
    EXPECT_EQ(first, "pos:\t0") << "standard input was read";
}

// ---- where the random sequence starts -----------------------------------------

// A hash of the picture's pixels: pictures of many lines are equal only when
// they show the same frame of the same pattern.
uint64_t picture_hash(const Picture& p) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : p.rgb) h = (h ^ v) * 1099511628211ull;
    return h;
}

// Two savers started together, as xscreensaver starts one for each monitor,
// side by side on windows of the same size: without --seed no picture of one
// is ever a picture of the other; with the same --seed they show the same
// frames. Each frame lasts a clock step (55 ms), so pictures taken in turn
// from both windows catch the same frame of a shared pattern.
using SaverTwoAtOnce = SaverLargeScreen;

TEST_F(SaverTwoAtOnce, EachHasAPatternOfItsOwnAndTheSameSeedRepeatsOne) {
    struct StartCase {
        const char* name;
        std::vector<std::string> options;
        bool same;
    };
    const StartCase cases[] = {
        {"no seed", {"--vary", "0"}, false},
        {"--seed 4242 both", {"--vary", "0", "--seed", "4242"}, true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Window left = make_window(640, 480);
        const Window right = make_window(640, 480);
        XMoveWindow(x().display(), right, 640, 0);
        x().sync();
        Child first = start_saver_on(left, c.options);
        Child second = start_saver_on(right, c.options);
        ASSERT_TRUE(first.started() && second.started());
        std::set<uint64_t> seen[2];
        bool shared = false;
        // Without a seed: a hundred frames of each, over five seconds.
        wait_until(
            [&] {
                for (int side : {0, 1}) {
                    const auto p = x().grab(side == 0 ? left : right);
                    if (!p || lit_count(*p) < 500) continue;
                    const uint64_t h = picture_hash(*p);
                    seen[side].insert(h);
                    shared = shared || seen[1 - side].contains(h);
                }
                return shared || (!c.same && std::min(seen[0].size(), seen[1].size()) >= 100);
            },
            kSaverTimeout, milliseconds(5));
        std::printf("%s: %zu and %zu pictures, %s\n", c.name, seen[0].size(), seen[1].size(),
                    shared ? "one shown by both" : "none shown by both");
        EXPECT_EQ(shared, c.same) << first.errors() << second.errors();
        EXPECT_TRUE(first.running() && second.running());
        x().destroy_window(left);
        x().destroy_window(right);
        first.wait_exit(milliseconds(10000));
        second.wait_exit(milliseconds(10000));
    }
}

// ---- how it ends --------------------------------------------------------------

class SaverSignal : public SaverX, public ::testing::WithParamInterface<int> {};

TEST_P(SaverSignal, EndsItAtOnceWithStatusZero) {
    const Window w = make_window(640, 480);
    Child saver = start_saver_on(w);
    ASSERT_TRUE(ribbon_moves(x(), w)) << saver.errors();
    kill(saver.pid(), GetParam());
    const auto sent = Clock::now();
    const auto status = saver.wait_exit(milliseconds(10000));
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(*status, 0) << saver.errors();
    EXPECT_LT(seconds_since(sent), 2.0);
    EXPECT_EQ(saver.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Saver, SaverSignal, ::testing::Values(SIGTERM, SIGINT), [](const auto& test) {
    return std::string(test.param == SIGTERM ? "SIGTERM" : "SIGINT");
});

using SaverEnds = SaverX;

TEST_F(SaverEnds, WhenItsGivenWindowIsDestroyed) {
    const Window w = make_window(640, 480);
    Child saver = start_saver_on(w);
    ASSERT_TRUE(ribbon_moves(x(), w)) << saver.errors();
    x().destroy_window(w);
    const auto status = saver.wait_exit(milliseconds(10000));
    ASSERT_TRUE(status) << "still running after its window was destroyed";
    EXPECT_EQ(*status, 0) << saver.errors();
}

// Its own window says whose it is, as window managers and tools that end a
// program by its window read it: _NET_WM_PID and WM_CLIENT_MACHINE.
std::optional<long> window_pid(Display* d, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1) {
        pid = reinterpret_cast<long*>(data)[0];
    }
    if (data != nullptr) XFree(data);
    return pid;
}

TEST_F(SaverEnds, WhenItsOwnWindowIsClosed) {
    Child saver = start_saver(saver_args({}));
    const auto w = x().find_window(kWindowTitle, kSaverTimeout);
    ASSERT_TRUE(w) << saver.errors();
    ASSERT_TRUE(ribbon_moves(x(), *w)) << saver.errors();
    EXPECT_EQ(window_pid(x().display(), *w), saver.pid());
    XTextProperty machine{};
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    ASSERT_NE(XGetWMClientMachine(x().display(), *w, &machine), 0) << "no WM_CLIENT_MACHINE";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host);
    XFree(machine.value);
    x().close_window(*w);
    const auto status = saver.wait_exit(milliseconds(10000));
    ASSERT_TRUE(status) << "still running after WM_DELETE_WINDOW";
    EXPECT_EQ(*status, 0) << saver.errors();
}

// Started with its standard descriptors closed, as a session's autostart may:
// they are /dev/null to it, so the display connection takes none of them, and
// it draws and ends as ever.
TEST_F(SaverEnds, WithItsStandardDescriptorsClosedAtStartAsEver) {
    const Window w = make_window(640, 480);
    Child saver("/bin/sh", display(),
                saver_args({"-c", "exec \"$0\" --window-id " + hex(w) + " <&- >&- 2>&-", KAVORT_SAVER}));
    ASSERT_TRUE(ribbon_moves(x(), w));
    for (int fd = 0; fd <= 2; ++fd) {
        std::error_code error;
        const fs::path target =
            fs::read_symlink("/proc/" + std::to_string(saver.pid()) + "/fd/" + std::to_string(fd), error);
        EXPECT_EQ(error ? "(closed)" : target.string(), "/dev/null") << "descriptor " << fd;
    }
    x().destroy_window(w);
    const auto status = saver.wait_exit(milliseconds(10000));
    ASSERT_TRUE(status) << "still running after its window was destroyed";
    EXPECT_EQ(*status, 0);
}

// Its own window taken off the screen and put back by another client: the
// picture comes back and moves on.
using SaverOwnWindow = SaverX;

TEST_F(SaverOwnWindow, DrawsAgainOnceMappedAgainAfterAnotherClientUnmappedIt) {
    Child saver = start_saver(saver_args({}));
    const auto w = x().find_window(kWindowTitle, kSaverTimeout);
    ASSERT_TRUE(w) << saver.errors();
    ASSERT_TRUE(ribbon_moves(x(), *w)) << saver.errors();
    XUnmapWindow(x().display(), *w);
    x().sync();
    XMapWindow(x().display(), *w);
    x().sync();
    EXPECT_TRUE(ribbon_moves(x(), *w)) << saver.errors();
    EXPECT_TRUE(saver.running()) << saver.errors();
}

// Nothing it can draw on: its reason alone (not the animation's refusal, which
// would read as a problem of colors), and status 1, as xscreensaver expects of
// a hack that cannot run as asked.
TEST_F(SaverEnds, WithStatusOneAndTheReasonWhenItCannotDraw) {
    struct CannotDraw {
        std::string display;  // empty: no DISPLAY at all
        std::vector<std::string> args;
        std::string reason;
    };
    // A window for input only, as a settings dialog might hand over by mistake.
    Display* d = x().display();
    XSetWindowAttributes none{};
    const Window input_only =
        XCreateWindow(d, DefaultRootWindow(d), 0, 0, 640, 480, 0, 0, InputOnly, CopyFromParent, 0, &none);
    x().sync();
    const CannotDraw cases[] = {
        {display(), {"--window-id", "0x1fffff0"}, "kavort: there is no window 0x1fffff0\n"},
        {display(),
         {"--window-id", hex(input_only)},
         "kavort: window " + hex(input_only) + " is an InputOnly window, which cannot be drawn on\n"},
        {"", {"--root"}, "kavort: cannot open display \"\"\n"},
        {"", {"--window"}, "kavort: cannot open display \"\"\n"},
        // A screen the server does not have.
        {display() + ".7", {"--root"}, "kavort: cannot open display \"" + display() + ".7\"\n"},
    };
    for (const CannotDraw& c : cases) {
        Child saver(KAVORT_SAVER, c.display, saver_args(c.args));
        const auto status = saver.wait_exit(kSaverTimeout);
        ASSERT_TRUE(status) << c.reason;
        EXPECT_EQ(*status, 1) << c.reason;
        EXPECT_EQ(saver.errors(), c.reason);
        EXPECT_EQ(saver.output(), "") << c.reason;
    }
}

// The largest window X has (32767 x 32767), placed so that the picture's top
// left corner is on the screen: the saver draws on it in memory that does not
// follow the window's size, and keeps running. Its address space is held to
// 1 GB (not under AddressSanitizer, whose shadow needs more), so an image of
// the whole window (4.2 GB) cannot even be had.
using SaverHugeWindow = SaverX;

TEST_F(SaverHugeWindow, DrawsInBoundedMemoryAndKeepsRunning) {
    constexpr int kSide = 32767;
    const core::Placement place = core::place_picture(kSide, kSide);
    Display* d = x().display();
    const int screen = DefaultScreen(d);
    // A background no present writes, so the first present shows where it reached.
    constexpr unsigned long kBackground = 0x123456;
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), -place.x, -place.y, kSide, kSide, 0,
                                         kBackground, kBackground);
    XMapWindow(d, w);
    x().sync();
#if defined(__SANITIZE_ADDRESS__)
    Child saver(KAVORT_SAVER, display(), saver_args({"--window-id", hex(w)}));
#else
    Child saver("/usr/bin/prlimit", display(),
                saver_args({"--as=" + std::to_string(1L << 30), "--", KAVORT_SAVER, "--window-id", hex(w)}));
#endif
    ASSERT_TRUE(saver.started());
    const Window root = RootWindow(d, screen);
    std::optional<Image> shown;
    const bool drawn = wait_until(
        [&] {
            if (!saver.running()) return true;
            shown = x().grab_window(root);
            return shown && std::find(shown->rgb.begin(), shown->rgb.end(), kBackground) == shown->rgb.end();
        },
        kSaverTimeout, milliseconds(50));
    ASSERT_TRUE(drawn) << "the picture never covered the screen; standard error: " << saver.errors();
    ASSERT_TRUE(saver.running()) << "it ended; standard error: " << saver.errors();
    EXPECT_EQ(saver.errors(), "");
    // An image of the whole window would be 4.2 GB; of the picture alone, 200 MB.
    const long resident_kb = process_resident_kb(saver.pid());
    EXPECT_GT(resident_kb, 0);
    EXPECT_LT(resident_kb, 32L << 10) << "kB of memory no file backs";
}

// ---- the command line ---------------------------------------------------------

struct BadOption {
    std::vector<std::string> args;
    const char* message;
    std::vector<std::string> environment = {};
};

TEST(SaverCommandLine, RefusesBadOptionsWithOneLineAndStatusOne) {
    const BadOption cases[] = {
        {{"--tail", "35"}, "kavort: --tail takes 10, 20, 30, 40, 50, 60, 70, 80, 90 or 99, not '35'\n"},
        {{"--speed", "8"}, "kavort: --speed takes 7, 15, 31, 63 or 127, not '8'\n"},
        {{"--mirror", "x"}, "kavort: --mirror takes none, h, v or both, not 'x'\n"},
        {{"--vary", "soon"}, "kavort: --vary takes seconds from 0 to 86400, not 'soon'\n"},
        {{"--window-id", "nope"}, "kavort: --window-id takes a window id, decimal or 0x hex, not 'nope'\n"},
        {{"--root", "--fullscreen"}, "kavort: unknown option '--fullscreen' (try --help)\n"},
        {{"--root"},
         "kavort: XSCREENSAVER_WINDOW takes a window id, decimal or 0x hex, not '-1'\n",
         {"XSCREENSAVER_WINDOW=-1"}},
    };
    for (const BadOption& c : cases) {
        // No display at all: the options are read before any is opened.
        Child::Streams streams = saver_args(c.args);
        streams.environment = c.environment;
        Child saver(KAVORT_SAVER, "", streams);
        const auto status = saver.wait_exit(kSaverTimeout);
        ASSERT_TRUE(status) << c.args[0];
        EXPECT_EQ(*status, 1) << c.args[0];
        EXPECT_EQ(saver.errors(), c.message);
        EXPECT_EQ(saver.output(), "");
    }
}

TEST(SaverCommandLine, HelpPrintsTheUsage) {
    Child saver(KAVORT_SAVER, "", saver_args({"--help"}));
    const auto status = saver.wait_exit(kSaverTimeout);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(saver.output().starts_with("usage: kavort [--root | --window-id ID | --window]"))
        << saver.output();
    EXPECT_EQ(saver.errors(), "");
}

}  // namespace
}  // namespace e2e
