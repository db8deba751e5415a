// What a lost X connection is reported as, and which X errors say that the
// window drawn on is gone. No X server needed.
//
// GoogleTest comes before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "x11/x_connection.h"

namespace {

std::string reason(int error) {
    char text[256];
    x11::lost_display_reason(":7", error, text, sizeof text);
    return text;
}

TEST(XConnection, LostDisplayReasonSaysWhetherTheServerClosedTheConnectionOrWhatFailed) {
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
        EXPECT_EQ(x11::error_says_window_gone(error, c.window), c.gone)
            << int(c.code) << " on 0x" << std::hex << c.resource;
    }
}

}  // namespace
