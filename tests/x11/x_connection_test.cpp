// Why a display cannot be opened, what a lost X connection is reported as, and
// which X errors say that the window drawn on is gone. No X server needed.
//
// GoogleTest comes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11/x_connection.h"

namespace {

// Every call passes the display name ":7", so the expected texts below contain it literally. The
// text is copied out of the local buffer into the returned string.
std::string reason(int error) {
    char text[256];
    x11::lost_display_reason(":7", error, text, sizeof text);
    return text;
}

// A display number no X server here listens on.
std::string unused_display() {
    // A number is taken only when neither its socket nor its lock file exists; either one left
    // behind moves the search on. The loop has no upper bound and ends only by returning.
    for (int n = 917;; ++n) {
        struct stat info;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0)
            return ":" + std::to_string(n);
    }
}

TEST(XConnection, OpenDisplayThatCannotBeOpenedSaysWhichDisplay) {
    // setenv and unsetenv may invalidate the pointer getenv returned, so the value is copied
    // before the loop; afterwards `saved` is only compared with null.
    const char* saved = std::getenv("DISPLAY");
    const std::string previous = saved != nullptr ? saved : "";
    // The second case keeps a pointer into this string, so it must outlive the loop.
    const std::string unused = unused_display();
    struct Case {
        const char* display;  // null: DISPLAY not set
        std::string reason;
    } const cases[] = {
        {nullptr, "cannot open display \"\""},
        {unused.c_str(), "cannot open display \"" + unused + "\""},
    };
    for (const Case& c : cases) {
        if (c.display == nullptr) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", c.display, 1);
        }
        // Hides the function reason() inside the loop, and starts empty so that one case's text
        // cannot pass for the next one's.
        char reason[256] = "";
        Display* display = x11::open_display(reason, sizeof reason);
        // EXPECT, not ASSERT: a failing case must still reach the code below that restores DISPLAY
        // for later tests.
        EXPECT_EQ(display, nullptr) << c.reason;
        if (display != nullptr) XCloseDisplay(display);
        EXPECT_EQ(std::string(reason), c.reason);
    }
    // Unset and empty are kept apart: a DISPLAY that was not set is removed again, not set to "".
    if (saved != nullptr) {
        setenv("DISPLAY", previous.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

TEST(XConnection, LostDisplayReasonSaysWhetherTheServerClosedTheConnectionOrWhatFailed) {
    // These values, 0 (no error) among them, all count as the server closing the connection, and
    // the text carries no system error message.
    for (int error : {0, EAGAIN, EPIPE, ECONNRESET}) {
        EXPECT_EQ(reason(error), "lost the display: the X server \":7\" closed the connection") << error;
    }
    for (int error : {ECONNREFUSED, EIO, ETIMEDOUT}) {
        EXPECT_EQ(reason(error),
                  std::string("lost the display: the connection to the X server \":7\" failed: ") +
                      std::strerror(error))
            << error;
    }
}

TEST(XConnection, OnlyBadWindowOrBadDrawableAboutTheWindowSayItIsGone) {
    struct Case {
        unsigned char code;
        XID resource;
        Window window;
        bool gone;
    };
    // Gone needs both a matching code and a matching resource: 0x400002 is another window's error,
    // and in the last row the ids are equal (0 and 0) yet the answer is still false.
    const Case cases[] = {
        {BadWindow, 0x400001, 0x400001, true},
        {BadDrawable, 0x400001, 0x400001, true},
        {BadWindow, 0x400002, 0x400001, false},
        {BadMatch, 0x400001, 0x400001, false},
        {BadAccess, 0x400001, 0x400001, false},
        {BadValue, 0x400001, 0x400001, false},
        {BadWindow, 0, 0, false},  // no window watched yet
    };
    for (const Case& c : cases) {
        XErrorEvent error{};
        error.error_code = c.code;
        error.request_code = X_PutImage;
        error.resourceid = c.resource;
        // The cast prints the code as a number; an unsigned char would be streamed as a character.
        EXPECT_EQ(x11::error_says_window_gone(error, c.window), c.gone)
            << int(c.code) << " on 0x" << std::hex << c.resource;
    }
}

}  // namespace
