# MPFR and the GMP it builds on, as MPFR::MPFR. Plain find_path/find_library
# so that cross builds find the target's multiarch copies
# (CMAKE_LIBRARY_ARCHITECTURE) and other platforms their package managers'.
# MPFR_USE_STATIC_LIBS prefers the static libraries (for static executables).
find_path(MPFR_INCLUDE_DIR mpfr.h)
if(MPFR_USE_STATIC_LIBS)
  find_library(MPFR_LIBRARY NAMES libmpfr.a mpfr)
  find_library(GMP_LIBRARY NAMES libgmp.a gmp)
else()
  find_library(MPFR_LIBRARY NAMES mpfr)
  find_library(GMP_LIBRARY NAMES gmp)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(MPFR REQUIRED_VARS MPFR_LIBRARY GMP_LIBRARY MPFR_INCLUDE_DIR)

if(MPFR_FOUND AND NOT TARGET MPFR::MPFR)
  add_library(MPFR::GMP UNKNOWN IMPORTED)
  set_target_properties(MPFR::GMP PROPERTIES IMPORTED_LOCATION "${GMP_LIBRARY}")
  add_library(MPFR::MPFR UNKNOWN IMPORTED)
  set_target_properties(MPFR::MPFR PROPERTIES
    IMPORTED_LOCATION "${MPFR_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MPFR_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES MPFR::GMP)
endif()
mark_as_advanced(MPFR_INCLUDE_DIR MPFR_LIBRARY GMP_LIBRARY)
