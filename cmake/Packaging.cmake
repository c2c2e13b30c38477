# The packages of the workbench, made by CPack:
#   cmake --build --preset windows-x86 --target package   a zip: cutting-host.exe,
#       the plug-in DLLs, start-workbench.cmd, README.txt and licences\, all in
#       one folder
#   cmake --build --preset default --target package       a .deb: /usr/bin/cutting-host,
#       the plug-ins in /usr/lib/cutting-plugins/, its dependencies found by
#       dpkg-shlibdeps from the Debian packages it links against
# What the programs carry inside (header-only libraries, Boost's among them
# for the server, the page's three.js, on Windows also NLopt and the
# compiler's runtime) comes with its licence.
include_guard(GLOBAL)

set(_licences
  "CLI11=/usr/share/doc/libcli11-dev/copyright"
  "nlohmann-json=/usr/share/doc/nlohmann-json3-dev/copyright"
  "fmt=/usr/share/doc/libfmt-dev/copyright"
  "tinygltf=/usr/share/doc/libtinygltf-dev/copyright"
  "stb=/usr/share/doc/libstb-dev/copyright")
if(TARGET cutting_python)
  list(APPEND _licences "pybind11=/usr/share/doc/pybind11-dev/copyright")
endif()
if(TARGET cutting_host_serve)
  list(APPEND _licences
    "three.js=${PROJECT_SOURCE_DIR}/host/serve/page/node_modules/three/LICENSE"
    "Boost=/usr/share/doc/libboost1.74-dev/copyright")
endif()
if(WIN32)
  list(APPEND _licences
    "GCC-runtime=/usr/share/doc/gcc-mingw-w64-base/copyright"
    "mingw-w64-runtime=/usr/share/doc/mingw-w64-common/copyright")
  if(TARGET cutting_host_optimize AND CUTTING_NLOPT_LICENCE_FILES)
    list(GET CUTTING_NLOPT_LICENCE_FILES 0 _nlopt_copying)
    list(GET CUTTING_NLOPT_LICENCE_FILES 1 _nlopt_copyright)
    list(APPEND _licences "NLopt=${_nlopt_copying}" "NLopt-Debian=${_nlopt_copyright}")
  endif()
  set(_licence_dir licences)
else()
  set(_licence_dir share/doc/cutting-host/licences)
endif()
foreach(entry IN LISTS _licences)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "the licence of ${name} is missing: ${file}")
  endif()
  install(FILES "${file}" DESTINATION ${_licence_dir} RENAME "${name}.txt")
endforeach()

set(CPACK_PACKAGE_NAME cutting-host)
set(CPACK_PACKAGE_VENDOR "The cutting plug-ins team")
set(CPACK_PACKAGE_CONTACT "The cutting plug-ins team <cutting-plugins@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Workbench for diamond-cutting plug-ins, with the Lirento and Tavolet plug-ins")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")

if(WIN32)
  set(_windows_files "${CMAKE_BINARY_DIR}/packaging")
  set(CUTTING_VERSION "${PROJECT_VERSION}")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/packaging/windows/README.txt" "${_windows_files}/README.txt"
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/packaging/windows/start-workbench.cmd"
                 "${_windows_files}/start-workbench.cmd" COPYONLY)
  # cmd.exe wants CRLF line ends whatever git checked out.
  file(READ "${_windows_files}/start-workbench.cmd" _script)
  string(REPLACE "\r\n" "\n" _script "${_script}")
  string(REPLACE "\n" "\r\n" _script "${_script}")
  file(WRITE "${_windows_files}/start-workbench.cmd" "${_script}")
  install(FILES "${_windows_files}/README.txt" "${_windows_files}/start-workbench.cmd" DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_PACKAGE_FILE_NAME "cutting-host-${PROJECT_VERSION}-win32")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGE_DESCRIPTION "cutting-host loads cutting plug-ins, shows their parameters and verdict, \
measures the stone, traces light through it, optimises its proportions and serves all of it to a browser \
page (cutting-host serve --open). The oval brilliant Lirento and the box Tavolet come in /usr/lib/cutting-plugins.")
endif()

if(TARGET cutting_python)
  # The Python module `cutting`, for Debian's python3; a cluster's workers
  # also want python3-distributed.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-distributed")
endif()
include(CPack)
