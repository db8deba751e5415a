// Drives the real program in a private X server: an Xvfb of its own on a free
// display (xvfb.h), a window manager on it (window_manager.h), the program as
// a child process with chosen standard streams (child.h), an X client that
// finds the program's window, types on it, reads its pixels and handles it
// the way a window manager does (x_client.h), the images the program puts
// (image_puts.h), and its CPU and memory (proc_figures.h).
#pragma once

#include "child.h"
#include "image_puts.h"
#include "proc_figures.h"
#include "wait.h"
#include "window_manager.h"
#include "x_client.h"
#include "xvfb.h"
