# Cross build for Debian's cross compiler of VELKARO_CROSS_TRIPLE (set by the
# file that includes this one), running the tests under qemu-user as
# VELKARO_QEMU. MPFR, GMP, SQLite and expat come from Debian's multiarch packages
# (libmpfr-dev:<arch>, libsqlite3-dev:<arch>, libexpat1-dev:<arch>). Test executables are linked statically, so qemu needs
# no target loader or library paths; a whole-program build with Qt undoes
# that (README, Platforms).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VELKARO_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${VELKARO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELKARO_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VELKARO_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${VELKARO_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
# Multiarch packages (Qt6 for a whole-program build) sit in /usr/lib/<triplet>.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(MPFR_USE_STATIC_LIBS ON)
set(SQLITE3_USE_STATIC_LIBS ON)
set(EXPAT_USE_STATIC_LIBS ON)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKARO_QEMU})
