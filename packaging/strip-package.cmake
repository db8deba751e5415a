# CPack runs this on the staged files before it packs them: every ELF file is
# stripped as Debian strips, of its symbols and the .comment and .note sections.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(
      COMMAND "${CPACK_KAVORT_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded "${path}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
