/*
 * Starts an Xvfb child that picks its own display, learns the number through a pipe, and may then
 * start a window manager on it. The constructor blocks until the display is known or startup
 * fails. Failures are reported through error_ with display_ left empty, so callers check running()
 * before using the display.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "process.h"

namespace e2e {

bool set_keyboard_layout(const std::string& display, const std::string& setxkbmap_args) {
    const std::string command = "setxkbmap -display " + display + " " + setxkbmap_args;
    return std::system(command.c_str()) == 0;
}

bool window_manager_wanted() {
    const char* wanted = std::getenv("KAVORT_TEST_WINDOW_MANAGER");
    return wanted != nullptr && std::strcmp(wanted, "openbox") == 0;
}

Xvfb::Xvfb(int width, int height) : Xvfb(XvfbSetup{width, height}) {}

Xvfb::Xvfb(const XvfbSetup& setup) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const std::string screen =
        std::to_string(setup.width) + "x" + std::to_string(setup.height) + "x" + std::to_string(setup.depth);
    Spawn xvfb;
    xvfb.args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"};
    for (int i = 0; i < setup.screens; ++i)
        xvfb.args.insert(xvfb.args.end(), {"-screen", std::to_string(i), screen});
    if (!setup.shared_memory) xvfb.args.insert(xvfb.args.end(), {"-extension", "MIT-SHM"});
    xvfb.environment = current_environment();
    xvfb.keep_open = {fds[1]};
    pid_ = spawn(xvfb);
    // With the parent's copy of the write end closed, a server that dies early gives end of file
    // below instead of a wait until the deadline.
    close(fds[1]);
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        return;
    }
    // The server writes its display number once it listens.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + milliseconds(30000);
    while (Clock::now() < deadline) {
        const int left =
            static_cast<int>(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count());
        // The time left can round to 0 or turn negative once the deadline passes, and a negative
        // timeout would make poll wait forever.
        if (poll(&ready, 1, std::max(left, 1)) <= 0) continue;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not report a display (is the xvfb package installed?)";
        kill_and_reap(pid_, milliseconds(1000));
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
    if (!setup.window_manager) return;
    window_manager_ = std::make_unique<WindowManager>(display_);
    if (!window_manager_->running()) {
        // Copied out first, because the reset destroys the object that holds the message.
        error_ = window_manager_->error();
        window_manager_.reset();
        kill_and_reap(pid_, milliseconds(1000));
        pid_ = -1;
        display_.clear();
    }
}

Xvfb::~Xvfb() {
    // Members are destroyed only after this body, so without the explicit reset the window manager
    // would outlive its server.
    window_manager_.reset();
    kill_and_reap(pid_, milliseconds(3000));
}

}  // namespace e2e
