# SPDX-License-Identifier: MIT
# Cross-building for 64-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread needs).
# Programs and the DLL link the compiler's runtime statically, so that they
# need no DLL but the system's. Tests run under wine64 where it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_TRIPLET}-windres)

# Libraries and packages built for Windows: the toolchain's own and those
# under ORV_WINDOWS_PREFIX (scripts/build-windows.sh puts GoogleTest there).
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORV_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${ORV_WINDOWS_PREFIX} /usr/${ORV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Debian's wine64 keeps its launcher off the PATH.
find_program(ORV_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
# Quiet, headless, and in a prefix of the build's own, so that runs never
# touch the home folder; the first run creates the prefix (some seconds).
if(ORV_WINE64)
  if(NOT ORV_WINEPREFIX)
    set(ORV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${ORV_WINEPREFIX} DISPLAY=
      WINEDLLOVERRIDES=mscoree,mshtml= ${ORV_WINE64})
endif()
