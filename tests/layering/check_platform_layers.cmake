# Fails when a folder of platform/ includes what its layer may not see. Run as
#   cmake -DPLATFORM_DIR=... -P check_platform_layers.cmake
#
# Each folder's row below says which of the project's headers its files may
# include (quoted, by folder: "core/screen.h") and which system headers they
# may not (in angle brackets); the project's headers are never included in
# angle brackets. A folder without a row fails the check, so a new layer
# comes with its rule. platform/api/ is the animation's check
# (check_animation_seam.cmake).
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED PLATFORM_DIR)
  message(FATAL_ERROR "check_platform_layers: PLATFORM_DIR is not set")
endif()
file(REAL_PATH "${PLATFORM_DIR}" platform_dir)

set(services_headers "display\\.h|input\\.h|services/backend\\.h|services/services\\.h")
# quoted: the project's headers allowed; angle: system headers refused, or
# standard_only: the standard library's alone, written without a dot or a
# slash (<cstdint>), so no system calls and no window system.
set(core_quoted "core/.*")
set(core_standard_only TRUE)
set(services_quoted "core/.*|${services_headers}")
set(services_standard_only TRUE)
# The native backends' clock: POSIX, and the hook it defines.
set(posix_quoted "core/.*|services/backend\\.h|posix/.*")
set(posix_angle "SDL.*|X11/.*|wayland.*|emscripten.*")
set(x11_quoted "core/.*|x11/.*")
set(x11_angle "SDL.*|wayland.*|emscripten.*")
set(sdl_quoted "core/.*|${services_headers}|posix/.*|x11/.*|sdl/.*")
set(sdl_angle "emscripten.*")
set(web_quoted "core/.*|${services_headers}|web/.*")
set(web_angle "SDL.*|X11/.*|wayland.*")
set(saver_quoted "core/.*|services/backend\\.h|services/services\\.h|posix/.*|x11/.*|saver/.*")
set(saver_angle "SDL.*|wayland.*|emscripten.*")
# Its main runs the program, so it includes the animation's header.
set(saver/saver_main_quoted "animation\\.h")
# Its options take the animation's start values and key commands' numbers.
set(saver/saver_options_quoted "animation\\.h")
# The Windows backend: Win32 only, and the screen saver's pure option and
# attract-mode code, which kavort.scr shares with the X saver.
set(win32_quoted "core/.*|${services_headers}|saver/saver_options\\.h|saver/saver_attract\\.h|win32/.*")
# The Windows screen saver's main runs the program.
set(win32/scr_main_quoted "animation\\.h")
set(win32_angle "SDL.*|X11/.*|wayland.*|emscripten.*")
set(tools_quoted "")
set(tools_angle "SDL.*|X11/.*|wayland.*|emscripten.*")
set(folders core services posix x11 sdl web saver win32 tools)
set(project_folders "api|core|services|posix|x11|sdl|web|saver|win32|tools")

set(problems "")
set(checked 0)
file(GLOB entries RELATIVE "${platform_dir}" "${platform_dir}/*")
foreach(folder IN LISTS entries)
  if(NOT IS_DIRECTORY "${platform_dir}/${folder}" OR folder STREQUAL "api")
    continue()
  endif()
  if(NOT folder IN_LIST folders)
    string(APPEND problems "\n  platform/${folder}/ has no row in tests/layering/check_platform_layers.cmake")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${platform_dir}" "${platform_dir}/${folder}/*.cpp" "${platform_dir}/${folder}/*.h")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    set(quoted "${${folder}_quoted}")
    get_filename_component(stem "${file}" NAME_WE)
    if(DEFINED ${folder}/${stem}_quoted)
      set(quoted "${quoted}|${${folder}/${stem}_quoted}")
    endif()
    file(STRINGS "${platform_dir}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "^(${project_folders})/" OR (${folder}_standard_only AND header MATCHES "[./]")
           OR (DEFINED ${folder}_angle AND header MATCHES "^(${${folder}_angle})$"))
          string(APPEND problems "\n  ${file}: <${header}> is not for platform/${folder}/")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(header "${CMAKE_MATCH_1}")
        if(quoted STREQUAL "" OR NOT header MATCHES "^(${quoted})$" OR header MATCHES "\\.\\.")
          string(APPEND problems "\n  ${file}: \"${header}\" is not for platform/${folder}/")
        endif()
      else()
        string(APPEND problems "\n  ${file}: an include this check cannot read: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "a platform layer reaches where it may not:${problems}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no C++ files under ${platform_dir}")
endif()
message(STATUS "the platform's ${checked} files include only what their layers may")
