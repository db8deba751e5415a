cmake_minimum_required(VERSION 3.25)
# Writes the page: the HTML shell with the page's script, the program (its
# WebAssembly embedded) and the program's icon (percent-encoded PNG bytes for
# a data URL) inlined in place of their markers.
file(READ ${SHELL} html)
file(READ ${ICON} icon HEX)
string(REGEX REPLACE "(..)" "%\\1" icon "${icon}")
file(READ ${PAGE_SCRIPT} page_script)
file(READ ${PROGRAM} program)
foreach(script page_script program)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script and cannot be inlined")
  endif()
endforeach()
string(REPLACE "/*KAVORT-ICON*/" "${icon}" html "${html}")
string(REPLACE "/*KAVORT-PROGRAM*/" "${program}" html "${html}")
string(REPLACE "/*KAVORT-PAGE-SCRIPT*/" "${page_script}" html "${html}")
file(WRITE ${OUTPUT} "${html}")
