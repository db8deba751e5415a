# The web preset's toolchain: Emscripten's own, from where Debian's emscripten
# package puts it unless KAVORT_EMSCRIPTEN_TOOLCHAIN names another (an emsdk's
# <emsdk>/upstream/emscripten/cmake/Modules/Platform/Emscripten.cmake).
set(KAVORT_EMSCRIPTEN_TOOLCHAIN "/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake"
    CACHE FILEPATH "Emscripten's CMake toolchain file")
# The compiler checks' projects read this file again: give them the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KAVORT_EMSCRIPTEN_TOOLCHAIN)
include(${KAVORT_EMSCRIPTEN_TOOLCHAIN})
