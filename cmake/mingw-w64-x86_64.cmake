# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# wxWidgets for MSW is a cross build of its own: pass its install prefix as
# -DPELVARO_WXMSW_PREFIX=<prefix> (scripts/build-windows.sh does).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELVARO_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELVARO_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELVARO_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${PELVARO_MINGW_HOST}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELVARO_MINGW_HOST})
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELVARO_WXMSW_PREFIX)
if(PELVARO_WXMSW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PELVARO_WXMSW_PREFIX})
  # Forced: a build tree configured against an earlier wxMSW build must
  # follow the prefix it is given now.
  set(wxWidgets_CONFIG_EXECUTABLE ${PELVARO_WXMSW_PREFIX}/bin/wx-config CACHE FILEPATH "wx-config of wxMSW" FORCE)
  # wxMSW is configured for a fixed prefix and kept elsewhere, in a cache:
  # wx-config is told where it is.
  set(wxWidgets_CONFIG_OPTIONS --prefix=${PELVARO_WXMSW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that need no MinGW runtime DLLs beside them: the C++ runtime and
# winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
