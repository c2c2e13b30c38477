# NLopt for the Windows build: Debian has no mingw package of it, so it is
# cross-built here from Debian's own source package (scripts/setup-debian.sh
# fetches it with `apt-get source nlopt` into third_party/sources/) with this
# build's toolchain file, as a static C library. Defines the imported target
# third_party::nlopt, or nothing when the source is missing.
include_guard(GLOBAL)
include(ExternalProject)

file(GLOB _nlopt_source_dirs LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/third_party/sources/nlopt-*")
list(FILTER _nlopt_source_dirs EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
if(NOT _nlopt_source_dirs)
  message(WARNING "NLopt's source package is missing (third_party/sources/nlopt-*): run scripts/setup-debian.sh")
  return()
endif()
list(GET _nlopt_source_dirs 0 CUTTING_NLOPT_SOURCE_DIR)
set(CUTTING_NLOPT_SOURCE_DIR "${CUTTING_NLOPT_SOURCE_DIR}" CACHE INTERNAL "")

set(_nlopt_prefix "${CMAKE_BINARY_DIR}/third_party/nlopt")
set(_nlopt_library "${_nlopt_prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}nlopt${CMAKE_STATIC_LIBRARY_SUFFIX}")
ExternalProject_Add(nlopt_cross_build
  SOURCE_DIR "${CUTTING_NLOPT_SOURCE_DIR}"
  PREFIX "${_nlopt_prefix}/work"
  INSTALL_DIR "${_nlopt_prefix}"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    "-DCMAKE_BUILD_TYPE=Release"
    "-DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>"
    "-DCMAKE_INSTALL_LIBDIR=lib"
    "-DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}"
    "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
    -DBUILD_SHARED_LIBS=OFF
    -DNLOPT_CXX=OFF -DNLOPT_FORTRAN=OFF -DNLOPT_PYTHON=OFF -DNLOPT_OCTAVE=OFF -DNLOPT_MATLAB=OFF
    -DNLOPT_GUILE=OFF -DNLOPT_SWIG=OFF -DNLOPT_TESTS=OFF
  BUILD_BYPRODUCTS "${_nlopt_library}"
  # Its own build output stays in its log files unless it fails.
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

file(MAKE_DIRECTORY "${_nlopt_prefix}/include")
add_library(third_party::nlopt STATIC IMPORTED GLOBAL)
set_target_properties(third_party::nlopt PROPERTIES
  IMPORTED_LOCATION "${_nlopt_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${_nlopt_prefix}/include")
add_dependencies(third_party::nlopt nlopt_cross_build)

# Its licence goes into the Windows package with the program that bundles it.
set(CUTTING_NLOPT_LICENCE_FILES "${CUTTING_NLOPT_SOURCE_DIR}/COPYING" "${CUTTING_NLOPT_SOURCE_DIR}/debian/copyright"
    CACHE INTERNAL "")
