# The X session harness (a private Xvfb, the program as a child, an XTest and
# XGetImage client) shared by the end-to-end and robustness tests, the window
# benchmarks and the screenshot tool.
include_guard(GLOBAL)
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
add_library(kavort_xsession STATIC
  ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp)
target_include_directories(kavort_xsession PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kavort_xsession PUBLIC kavort_core X11::X11 X11::Xtst ZLIB::ZLIB)
