# kavort_generate(TOOL OUTPUT file... ARGS arg... [DEPENDS file...] [COMMENT text])
# A file made at build time by one of the generators of platform/tools/, which
# run on the build machine in every build, a cross build too.
function(kavort_generate tool)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMMENT" "OUTPUT;ARGS;DEPENDS")
  get_property(exe GLOBAL PROPERTY KAVORT_HOST_TOOL_${tool})
  if(NOT exe)
    message(FATAL_ERROR "kavort_generate: no generator ${tool} (platform/tools/CMakeLists.txt)")
  endif()
  # The tool's file for the rebuild when it changes, its target for the order.
  set(depends ${exe} ${arg_DEPENDS})
  if(NOT exe STREQUAL tool)
    list(APPEND depends ${tool})
  endif()
  add_custom_command(
    OUTPUT ${arg_OUTPUT}
    COMMAND ${exe} ${arg_ARGS}
    DEPENDS ${depends}
    COMMENT "${arg_COMMENT}"
    VERBATIM)
endfunction()
