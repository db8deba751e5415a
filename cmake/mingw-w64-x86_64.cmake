# Cross build for 64-bit Windows with Debian's mingw-w64 (preset windows). The
# POSIX threads flavour of the compiler, as Debian installs it; everything is
# linked statically, so a program is one file that imports system DLLs only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KAVORT_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KAVORT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAVORT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KAVORT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KAVORT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
