# SQLite's C library as SQLite::SQLite3, found like MPFR (FindMPFR.cmake):
# plain find_path/find_library, so that cross builds find the target's
# multiarch copy and the Windows build the one scripts/build-windows-deps
# made. SQLITE3_USE_STATIC_LIBS prefers the static library (for static
# executables); on Linux that one needs the math library (threads and dl
# are part of the C library since glibc 2.34).
find_path(SQLite3_INCLUDE_DIR sqlite3.h)
if(SQLITE3_USE_STATIC_LIBS)
  find_library(SQLite3_LIBRARY NAMES libsqlite3.a sqlite3)
else()
  find_library(SQLite3_LIBRARY NAMES sqlite3)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SQLite3 REQUIRED_VARS SQLite3_LIBRARY SQLite3_INCLUDE_DIR)

if(SQLite3_FOUND AND NOT TARGET SQLite::SQLite3)
  set(SQLite3_INCLUDE_DIRS ${SQLite3_INCLUDE_DIR})
  set(SQLite3_LIBRARIES ${SQLite3_LIBRARY})
  add_library(SQLite::SQLite3 UNKNOWN IMPORTED)
  set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION "${SQLite3_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SQLite3_INCLUDE_DIR}")
  if(SQLite3_LIBRARY MATCHES "\\.a$" AND NOT WIN32)
    find_package(Threads REQUIRED)
    set_property(TARGET SQLite::SQLite3 PROPERTY INTERFACE_LINK_LIBRARIES Threads::Threads ${CMAKE_DL_LIBS} m)
  endif()
endif()
mark_as_advanced(SQLite3_INCLUDE_DIR SQLite3_LIBRARY)
