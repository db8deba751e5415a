# The X session harness (a private Xvfb, the program as a child, an XTest and
# XGetImage client) shared by the end-to-end and robustness tests, the window
# benchmarks and the screenshot tool.

# The environment of tests that run the program, set in every directory that
# includes this file (so before the guard). Under AddressSanitizer the
# program's exit reports every leak and fails, but for the leaks of
# system libraries under SDL that the program cannot free (lsan-suppressions.txt).
set(KAVORT_PROGRAM_TEST_ENVIRONMENT "")
if(KAVORT_SANITIZE MATCHES "address")
  set(KAVORT_PROGRAM_TEST_ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt:print_suppressions=0")
endif()
# Sets the environment of tests that gtest_discover_tests finds, once ctest
# knows them: `list` names the variable that holds their names (its TEST_LIST),
# the other arguments are ENVIRONMENT_MODIFICATION entries, and the program's
# test environment is added. Through gtest_discover_tests itself a property
# keeps only its first value.
function(kavort_discovered_tests_environment list)
  set(entries ${ARGN})
  foreach(entry IN LISTS KAVORT_PROGRAM_TEST_ENVIRONMENT)
    string(FIND "${entry}" "=" equals)
    string(SUBSTRING "${entry}" 0 ${equals} name)
    math(EXPR equals "${equals} + 1")
    string(SUBSTRING "${entry}" ${equals} -1 value)
    list(APPEND entries "${name}=set:${value}")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_environment.cmake)
  file(WRITE ${file} "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES ENVIRONMENT_MODIFICATION [==[${entries}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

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
# The window manager's configuration, for sessions that run one.
target_compile_definitions(kavort_xsession PRIVATE
  KAVORT_OPENBOX_CONFIG="${CMAKE_CURRENT_LIST_DIR}/openbox-rc.xml")

# A test or tool that starts the real program: linked with the harness, told
# where the program is, and built after it.
function(kavort_drive_program target)
  target_link_libraries(${target} PRIVATE kavort_xsession)
  target_compile_definitions(${target} PRIVATE KAVORT_PROGRAM="$<TARGET_FILE:kavort>")
  add_dependencies(${target} kavort)
endfunction()
