# Shared by the package checks: making the package and running a program.
cmake_minimum_required(VERSION 3.25)

foreach(var CPACK CPACK_CONFIG WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# make_package(<generator> <out-var> <extension>): runs CPack into
# WORK_DIR/out and returns the one package file it made. (CPack first brings
# the build up to date, which after the build is a look at the tree.)
function(make_package generator out)
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${WORK_DIR}/out")
  execute_process(COMMAND "${CPACK}" -G ${generator} --config "${CPACK_CONFIG}" -B "${WORK_DIR}/out"
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack -G ${generator} failed (${rc}):\n${output}")
  endif()
  file(GLOB made "${WORK_DIR}/out/*.${ARGN}")
  list(LENGTH made count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package, cpack made: ${made}\n${output}")
  endif()
  set(${out} "${made}" PARENT_SCOPE)
endfunction()

# expect_files(<root> <expected relative paths...>): exactly these files below root.
function(expect_files root)
  file(GLOB_RECURSE found RELATIVE "${root}" "${root}/*")
  list(SORT found)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found_text "${found}")
    string(REPLACE ";" "\n  " expected_text "${expected}")
    message(FATAL_ERROR "the package holds:\n  ${found_text}\nexpected:\n  ${expected_text}")
  endif()
endfunction()

# expect_listed_plugins(<list --json output> <folder>): list found Lirento and
# Tavolet in <folder>, each with its cuttings.
function(expect_listed_plugins json folder suffix)
  string(JSON count LENGTH "${json}" plugins)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "expected the two plug-ins, list printed:\n${json}")
  endif()
  set(names "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON path GET "${json}" plugins ${i} path)
    # ERROR_VARIABLE is NOTFOUND when the lookup succeeds, the reason when
    # there is no "error" member; a member that is null says no error either.
    string(JSON error ERROR_VARIABLE error_lookup GET "${json}" plugins ${i} error)
    set(has_error FALSE)
    if(NOT error_lookup AND NOT error STREQUAL "" AND NOT error STREQUAL "null")
      set(has_error TRUE)
    endif()
    string(JSON cuttings LENGTH "${json}" plugins ${i} cuttings)
    string(REPLACE "\\" "/" path "${path}")
    get_filename_component(name "${path}" NAME)
    get_filename_component(dir "${path}" DIRECTORY)
    string(TOLOWER "${dir}" dir)
    string(TOLOWER "${folder}" want_dir)
    if(NOT dir STREQUAL want_dir OR cuttings LESS 1 OR has_error)
      message(FATAL_ERROR "plug-in ${path} not loaded from ${folder} (error: ${error}):\n${json}")
    endif()
    list(APPEND names "${name}")
  endforeach()
  list(SORT names)
  if(NOT names STREQUAL "Lirento${suffix};Tavolet${suffix}")
    message(FATAL_ERROR "expected Lirento${suffix} and Tavolet${suffix}, list found: ${names}")
  endif()
endfunction()

# expect_serves_a_stone(<program> [<runner>]): where SERVE_PROBE is given,
# starts <program> serve (through <runner>, e.g. wine) and asks it for a stone.
function(expect_serves_a_stone program)
  if(NOT SERVE_PROBE)
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=CUTTING_PLUGIN_PATH ${ARGN} "${SERVE_PROBE}" "${program}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the unpacked ${program} did not serve a stone (${rc}):\n${out}${err}")
  endif()
  message(STATUS "${out}")
endfunction()
