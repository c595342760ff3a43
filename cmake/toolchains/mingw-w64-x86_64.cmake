# Windows x86-64 with Debian's MinGW-w64 posix-threads compilers (the
# win32-threads ones have no std::thread). Libraries come only from MinGW's
# own sysroot and from the prefixes scripts/build-windows-deps installs
# (VELKARO_WINDOWS_PREFIX, a list, as a cache entry or from the environment); Wine
# runs what the build and the tests execute.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELKARO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELKARO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELKARO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELKARO_MINGW_TRIPLE}-windres)

if(NOT VELKARO_WINDOWS_PREFIX AND DEFINED ENV{VELKARO_WINDOWS_PREFIX})
  set(VELKARO_WINDOWS_PREFIX "$ENV{VELKARO_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELKARO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VELKARO_MINGW_TRIPLE})
if(VELKARO_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VELKARO_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${VELKARO_WINDOWS_PREFIX})
endif()
# Host programs (moc, rcc, wine64) from the host; everything linked from the
# target's roots only, never a Linux library by mistake.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps wine64 out of PATH (its `wine` picks it for 64-bit programs).
find_program(VELKARO_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
if(VELKARO_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKARO_WINE64})
endif()

# Qt's host tools (moc, rcc, uic) are the host's Qt: Debian keeps its CMake
# packages under the multiarch folder.
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "The host's Qt")
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
  execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE build_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(build_multiarch)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${build_multiarch}/cmake CACHE PATH "The host Qt's CMake packages")
  endif()
endif()
