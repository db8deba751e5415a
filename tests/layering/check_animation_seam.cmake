# Fails when the animation reaches past the two platform headers. Run as
#   cmake -DANIMATION_DIR=... -DAPI_DIR=... -DINCLUDE_DIRS=a|b|... -P check_animation_seam.cmake
# INCLUDE_DIRS is the animation target's include path, joined with '|'.
#
# The rules: the folder of the platform headers holds display.h and input.h
# and nothing else; the animation's include path is its own folder and that
# one; its files include each other, the two headers and standard C++ headers
# only, and the two headers include standard headers only. Standard headers
# are written without a dot or a slash (<cstdint>), so <SDL.h>, <unistd.h>
# and "../core/screen.h" are all caught.
cmake_minimum_required(VERSION 3.25)

set(problems "")
macro(problem text)
  string(APPEND problems "\n  ${text}")
endmacro()

foreach(var ANIMATION_DIR API_DIR INCLUDE_DIRS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_animation_seam: ${var} is not set")
  endif()
endforeach()
file(REAL_PATH "${ANIMATION_DIR}" animation_dir)
file(REAL_PATH "${API_DIR}" api_dir)

# The folder of the platform headers.
file(GLOB api_entries RELATIVE "${api_dir}" "${api_dir}/*")
list(SORT api_entries)
if(NOT api_entries STREQUAL "display.h;input.h")
  problem("${api_dir} holds '${api_entries}', not just display.h and input.h")
endif()

# The include path.
string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")
foreach(dir IN LISTS include_dirs)
  file(REAL_PATH "${dir}" real)
  if(NOT real STREQUAL animation_dir AND NOT real STREQUAL api_dir)
    problem("the animation's include path has ${dir}")
  endif()
endforeach()

# The include lines of every file.
function(check_includes file allowed_quoted)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "[./]")
        string(APPEND problems "\n  ${file}: <${header}> is not a standard C++ header")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header IN_LIST allowed_quoted)
        string(APPEND problems "\n  ${file}: \"${header}\" is neither an animation file nor a platform header")
      endif()
    else()
      string(APPEND problems "\n  ${file}: an include this check cannot read: ${line}")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

file(GLOB animation_files RELATIVE "${animation_dir}" "${animation_dir}/*.cpp" "${animation_dir}/*.h")
if(NOT animation_files)
  problem("no C++ files in ${animation_dir}")
endif()
set(own_headers "")
foreach(name IN LISTS animation_files)
  if(name MATCHES "\\.h$")
    list(APPEND own_headers "${name}")
  endif()
endforeach()
foreach(name IN LISTS animation_files)
  check_includes("${animation_dir}/${name}" "display.h;input.h;${own_headers}")
endforeach()
foreach(name IN LISTS api_entries)
  check_includes("${api_dir}/${name}" "")
endforeach()

if(problems)
  message(FATAL_ERROR "the animation reaches past the two platform headers:${problems}")
endif()
list(LENGTH animation_files count)
message(STATUS "the animation's ${count} files see the two platform headers and nothing else; include path: ${include_dirs}")
