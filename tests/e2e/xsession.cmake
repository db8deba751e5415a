# The X session harness (a private Xvfb, the program as a child, an XTest and
# XGetImage client) shared by the end-to-end and robustness tests, the window
# benchmarks and the screenshot tool.

# The environment of tests that run the program, set in every directory that
# includes this file (so before the guard). Under the sanitizers the program's
# exit would report what system libraries under SDL (D-Bus, libX11, the GL
# driver) still hold as leaks and fail with status 1; leaks of the project's
# own code are the unit tests' to find.
set(KAVORT_PROGRAM_TEST_ENVIRONMENT "")
if(KAVORT_SANITIZE)
  set(KAVORT_PROGRAM_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
include_guard(GLOBAL)
find_package(X11 REQUIRED)
find_package(ZLIB REQUIRED)
add_library(kavort_xsession STATIC
  ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wayland_session.cpp)
target_include_directories(kavort_xsession PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kavort_xsession PUBLIC kavort_core X11::X11 X11::Xtst ZLIB::ZLIB)

# A test or tool that starts the real program: linked with the harness, told
# where the program is, and built after it.
function(kavort_drive_program target)
  target_link_libraries(${target} PRIVATE kavort_xsession)
  target_compile_definitions(${target} PRIVATE KAVORT_PROGRAM="$<TARGET_FILE:kavort>")
  add_dependencies(${target} kavort)
endfunction()
