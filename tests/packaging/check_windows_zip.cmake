# The Windows zip: the programs, the start script, the README and the
# licences in one folder; every program importing only Windows system DLLs
# (the runtime linked in); and the unpacked cutting-host.exe finding the
# plug-ins beside itself.
include("${CMAKE_CURRENT_LIST_DIR}/package_check_support.cmake")

make_package(ZIP zip zip)

set(unpacked "${WORK_DIR}/unpacked")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${unpacked}"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "unpacking ${zip} failed: ${err}")
endif()
get_filename_component(top "${zip}" NAME_WLE)
set(folder "${unpacked}/${top}")
set(licences Boost CLI11 GCC-runtime NLopt NLopt-Debian fmt mingw-w64-runtime nlohmann-json stb three.js tinygltf)
list(TRANSFORM licences REPLACE "(.+)" "licences/\\1.txt" OUTPUT_VARIABLE licence_files)
expect_files("${folder}" cutting-host.exe Lirento.dll Tavolet.dll README.txt start-workbench.cmd ${licence_files})

# cmd.exe reads CRLF lines; file(READ) as text would hide the CRs.
file(READ "${folder}/start-workbench.cmd" script)
file(READ "${folder}/start-workbench.cmd" script_hex HEX)
string(REPLACE "0d0a" "" without_crlf "${script_hex}")
if(NOT script MATCHES "\"%~dp0cutting-host\\.exe\" serve --open\n" OR without_crlf MATCHES "^(..)*0a")
  message(FATAL_ERROR "start-workbench.cmd does not run cutting-host.exe serve --open in CRLF lines:\n${script}")
endif()

# DLLs every Windows installation has.
set(system_dlls kernel32.dll msvcrt.dll user32.dll advapi32.dll ntdll.dll ws2_32.dll mswsock.dll shell32.dll ole32.dll)
foreach(program cutting-host.exe Lirento.dll Tavolet.dll)
  execute_process(COMMAND "${OBJDUMP}" -p "${folder}/${program}" RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${program} failed: ${err}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${text}")
  if(NOT imports)
    message(FATAL_ERROR "${program}: no imports read")
  endif()
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: +" "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-")
      message(FATAL_ERROR "${program} imports ${dll}, which Windows does not have")
    endif()
  endforeach()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=CUTTING_PLUGIN_PATH
                        "${EMULATOR}" "${folder}/cutting-host.exe" list --json
  RESULT_VARIABLE rc OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cutting-host.exe list from the unpacked zip failed (${rc}): ${err}")
endif()
string(REPLACE "\r" "" json "${json}")
# wine shows the unpacked folder as Z:\...
expect_listed_plugins("${json}" "Z:${folder}" .dll)

# The probe is a Windows program too: it starts the unpacked one under wine.
expect_serves_a_stone("Z:${folder}/cutting-host.exe" "${EMULATOR}")
