# Finds FLINT and Arb (ball arithmetic, built on FLINT, MPFR and GMP) as the
# imported targets FLINT::FLINT and FLINT::Arb. Debian names Arb's library
# flint-arb; a build from Arb's own sources names it arb. A cross build finds
# both in its target prefix (CMAKE_PREFIX_PATH or the toolchain's find root).
find_package(MPFR REQUIRED)
find_path(FLINT_INCLUDE_DIR flint/flint.h)
find_library(FLINT_LIBRARY NAMES flint)
find_path(ARB_INCLUDE_DIR arb.h PATH_SUFFIXES flint)
find_library(ARB_LIBRARY NAMES flint-arb arb)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(FLINT REQUIRED_VARS FLINT_LIBRARY FLINT_INCLUDE_DIR
                                  ARB_LIBRARY ARB_INCLUDE_DIR)

if(FLINT_FOUND AND NOT TARGET FLINT::FLINT)
  add_library(FLINT::FLINT UNKNOWN IMPORTED)
  set_target_properties(FLINT::FLINT PROPERTIES IMPORTED_LOCATION "${FLINT_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${FLINT_INCLUDE_DIR}"
                        INTERFACE_LINK_LIBRARIES MPFR::MPFR)
  add_library(FLINT::Arb UNKNOWN IMPORTED)
  # Arb's headers include FLINT's as "flint.h" or "flint/flint.h" by version.
  set_target_properties(FLINT::Arb PROPERTIES IMPORTED_LOCATION "${ARB_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${ARB_INCLUDE_DIR}"
                        INTERFACE_LINK_LIBRARIES FLINT::FLINT)
endif()
mark_as_advanced(FLINT_INCLUDE_DIR FLINT_LIBRARY ARB_INCLUDE_DIR ARB_LIBRARY)
