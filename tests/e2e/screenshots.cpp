// Runs the program in an Xvfb of its own and saves what its window shows as
// PNG files: the title screen, the ribbon, and the ribbon with both symmetries;
// and the ribbon fullscreen on 1366 x 768 and 1920 x 1080 screens.
#include <X11/keysym.h>

#include <cstdio>
#include <string>

#include "session.h"

using namespace e2e;

namespace {

bool save(Session& s, const std::string& path) {
    const auto p = s.grab();
    if (!p || !write_png(*p, path)) {
        std::fprintf(stderr, "cannot save %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// The ribbon, with the window made fullscreen on a screen of this size.
bool save_fullscreen(int width, int height, const std::string& path) {
    SessionSetup setup;
    setup.xvfb.width = width;
    setup.xvfb.height = height;
    Session s(KAVORT_PROGRAM, setup);
    if (!s.ok() || !s.start_animation()) return false;
    s.x().type("9");
    if (!s.x().grant_fullscreen(
            s.window(), [&] { s.x().tap_with(XK_Alt_L, XK_Return); }, milliseconds(10000))) {
        return false;
    }
    sleep_for(milliseconds(static_cast<int>(330 / kFramesPerSecond * 1000)));
    const auto image = s.x().grab_window(s.window());
    if (!image || image->width != width || !write_png(image->rgb, image->width, image->height, path)) {
        std::fprintf(stderr, "cannot save %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    s.x().tap(XK_Escape);
    return s.child().wait_exit(milliseconds(5000)) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    Session s(KAVORT_PROGRAM);
    if (!s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().c_str());
        return 1;
    }
    if (!s.wait_title() || !save(s, dir + "/title.png")) return 1;
    if (!s.start_animation()) return 1;
    // A long ribbon, once the speeds have changed a few times.
    s.x().type("9");
    sleep_for(milliseconds(static_cast<int>(330 / kFramesPerSecond * 1000)));
    if (!save(s, dir + "/ribbon.png")) return 1;
    s.x().type("hv");
    sleep_for(milliseconds(static_cast<int>(110 / kFramesPerSecond * 1000)));
    if (!save(s, dir + "/symmetry.png")) return 1;
    s.x().tap(XK_Escape);
    if (s.child().wait_exit(milliseconds(5000)) != 0) return 1;
    if (!save_fullscreen(1366, 768, dir + "/fullscreen-1366x768.png")) return 1;
    return save_fullscreen(1920, 1080, dir + "/fullscreen-1920x1080.png") ? 0 : 1;
}
