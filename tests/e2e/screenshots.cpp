// Runs the program in an Xvfb of its own and saves what its window shows as
// PNG files: the title screen, the ribbon, and the ribbon with both symmetries.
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
    return s.child().wait_exit(milliseconds(5000)) == 0 ? 0 : 1;
}
