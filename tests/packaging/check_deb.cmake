# The .deb: cutting-host in /usr/bin, the plug-ins in /usr/lib/cutting-plugins,
# its dependencies from the Debian packages it links against, and the
# program, unpacked with dpkg -x into a scratch root, listing the plug-ins it
# finds there.
include("${CMAKE_CURRENT_LIST_DIR}/package_check_support.cmake")

make_package(DEB deb deb)

execute_process(COMMAND dpkg-deb -f "${deb}" Package Architecture Depends
  RESULT_VARIABLE rc OUTPUT_VARIABLE fields ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -f failed: ${err}")
endif()
foreach(expected "Package: cutting-host" "Architecture: amd64" "libnlopt0" "libc6" "libstdc\\+\\+6")
  if(NOT fields MATCHES "${expected}")
    message(FATAL_ERROR "the package's fields lack '${expected}':\n${fields}")
  endif()
endforeach()

set(root "${WORK_DIR}/root")
execute_process(COMMAND dpkg -x "${deb}" "${root}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg -x failed: ${err}")
endif()
file(GLOB licences RELATIVE "${root}" "${root}/usr/share/doc/cutting-host/licences/*")
set(python_files "")
if(PYTHON)
  set(module_dir usr/lib/python3/dist-packages/cutting)
  file(GLOB extension RELATIVE "${root}" "${root}/${module_dir}/_cutting.cpython-*.so")
  list(LENGTH extension extensions)
  if(NOT extensions EQUAL 1)
    message(FATAL_ERROR "the package lacks the Python module's compiled part: ${extension}")
  endif()
  set(python_files ${module_dir}/__init__.py ${module_dir}/__main__.py ${module_dir}/library.py ${extension})
endif()
expect_files("${root}"
  usr/bin/cutting-host
  usr/lib/cutting-plugins/Lirento.so
  usr/lib/cutting-plugins/Tavolet.so
  ${python_files}
  ${licences})
foreach(licence Boost CLI11 fmt nlohmann-json stb three.js tinygltf)
  if(NOT EXISTS "${root}/usr/share/doc/cutting-host/licences/${licence}.txt")
    message(FATAL_ERROR "the licence of ${licence} is missing from the package")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=CUTTING_PLUGIN_PATH "${root}/usr/bin/cutting-host" list --json
  RESULT_VARIABLE rc OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cutting-host list from the unpacked package failed (${rc}): ${err}")
endif()
expect_listed_plugins("${json}" "${root}/usr/lib/cutting-plugins" .so)

expect_serves_a_stone("${root}/usr/bin/cutting-host")

# The Python module, where it is built: imported from the unpacked tree, it
# finds the plug-ins installed beside it.
if(PYTHON)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=CUTTING_PLUGIN_PATH "PYTHONPATH=${root}/usr/lib/python3/dist-packages"
            "${PYTHON}" -c "import cutting; print(cutting.__file__); print(cutting.Stone('Lirento').measures()['volume_mm3'])"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the Python module from the unpacked package failed (${rc}): ${err}")
  endif()
  if(NOT out MATCHES "^${root}/usr/lib/python3/dist-packages/cutting/__init__.py")
    message(FATAL_ERROR "the Python module was not imported from the package: ${out}")
  endif()
endif()
