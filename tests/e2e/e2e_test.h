// Shared by the end-to-end test files.
#pragma once

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "session.h"

namespace e2e {

// Starts the program in an Xvfb of its own; the test stops when that fails.
#define START_PROGRAM(session, ...)                        \
    ::e2e::Session session(KAVORT_PROGRAM, ##__VA_ARGS__); \
    ASSERT_TRUE(session.ok()) << session.error()

}  // namespace e2e
