# Run by the install (install(CODE) in packaging/CMakeLists.txt), not at
# configure time: writes the saver's desktop entry and man page with the paths
# of this install, under the prefix given to it (`cmake --install --prefix`,
# `make install PREFIX=`) or else CMAKE_INSTALL_PREFIX, and installs them. A
# package build installs into /usr under DESTDIR, which names no path inside
# them. They are written in a folder of this install's own, removed after, so
# that installs to other prefixes, or by another user, never meet its files.
# In: KAVORT_TEMPLATES (the source folder), KAVORT_WORK (where that folder may
# go), KAVORT_LIBEXECDIR, KAVORT_DATADIR, KAVORT_MANDIR (as GNUInstallDirs
# gives them), KAVORT_GZIP, PROJECT_VERSION.
foreach(dir LIBEXECDIR DATADIR MANDIR)
  if(IS_ABSOLUTE "${KAVORT_${dir}}")
    set(full_${dir} "${KAVORT_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${KAVORT_${dir}}")
  endif()
endforeach()
set(KAVORT_SAVER_PATH "${full_LIBEXECDIR}/xscreensaver/kavort")
set(KAVORT_SAVER_CONFIG "${full_DATADIR}/xscreensaver/config/kavort.xml")

string(RANDOM LENGTH 12 run)
set(out "${KAVORT_WORK}/screensaver-install-${run}")
configure_file(${KAVORT_TEMPLATES}/kavort.desktop.in ${out}/kavort.desktop @ONLY)
configure_file(${KAVORT_TEMPLATES}/kavort.6x.in ${out}/kavort.6x @ONLY)
# As Debian wants it: best compression, no name or time stamp in the header.
execute_process(COMMAND ${KAVORT_GZIP} -9nc ${out}/kavort.6x OUTPUT_FILE ${out}/kavort.6x.gz
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${out}")
  message(FATAL_ERROR "gzip of the saver's man page failed: ${status}")
endif()
# file(INSTALL) puts DESTDIR in front and lists the files in the install's
# manifest, as install(FILES) does.
file(INSTALL DESTINATION "${full_MANDIR}/man6" TYPE FILE FILES "${out}/kavort.6x.gz")
file(INSTALL DESTINATION "${full_DATADIR}/applications/screensavers" TYPE FILE FILES "${out}/kavort.desktop")
file(REMOVE_RECURSE "${out}")
