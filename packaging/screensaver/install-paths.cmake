# Run by the install (install(CODE) in packaging/CMakeLists.txt), not at
# configure time: writes the saver's desktop entry and man page with the paths
# of this install, under the prefix given to it (`cmake --install --prefix`,
# `make install PREFIX=`) or else CMAKE_INSTALL_PREFIX. A package build
# installs into /usr under DESTDIR, which names no path inside them.
# In: KAVORT_TEMPLATES (the source folder), KAVORT_OUT (where to write),
# KAVORT_LIBEXECDIR, KAVORT_DATADIR (as GNUInstallDirs gives them), KAVORT_GZIP,
# PROJECT_VERSION.
foreach(dir LIBEXECDIR DATADIR)
  if(IS_ABSOLUTE "${KAVORT_${dir}}")
    set(full_${dir} "${KAVORT_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${KAVORT_${dir}}")
  endif()
endforeach()
set(KAVORT_SAVER_DIR "${full_LIBEXECDIR}/xscreensaver")
set(KAVORT_SAVER_PATH "${KAVORT_SAVER_DIR}/kavort")
set(KAVORT_SAVER_CONFIG "${full_DATADIR}/xscreensaver/config/kavort.xml")
configure_file(${KAVORT_TEMPLATES}/kavort.desktop.in ${KAVORT_OUT}/kavort.desktop @ONLY)
configure_file(${KAVORT_TEMPLATES}/kavort.6x.in ${KAVORT_OUT}/kavort.6x @ONLY)
# As Debian wants it: best compression, no name or time stamp in the header.
execute_process(COMMAND ${KAVORT_GZIP} -9nc ${KAVORT_OUT}/kavort.6x OUTPUT_FILE ${KAVORT_OUT}/kavort.6x.gz
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of the saver's man page failed: ${status}")
endif()
