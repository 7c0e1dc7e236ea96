# 64-bit Windows programs built on Debian with its MinGW-w64 cross compiler, the variant with
# POSIX threads (package g++-mingw-w64-x86-64-posix). Everything is linked statically, so that
# a program needs no MinGW runtime library beside it, only what every Windows has.
#
# Tests run the programs through CMAKE_CROSSCOMPILING_EMULATOR (the windows preset sets it to
# tools/wine-run, which runs them under wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GRAINMAP_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GRAINMAP_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GRAINMAP_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${GRAINMAP_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GRAINMAP_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
