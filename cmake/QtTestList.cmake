# Run after a Qt Test executable is built (see QtTestDiscovery.cmake): asks
# it for its test functions and writes one ctest entry per function.
# Inputs: EXECUTABLE, TARGET, ENVIRONMENT, LABELS ("|" between items),
# TIMEOUT, OUTPUT.
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
string(REPLACE "|" ";" labels "${LABELS}")
foreach(variable IN LISTS environment)
  if(variable MATCHES "^([^=]+)=(.*)$")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
  endif()
endforeach()

execute_process(COMMAND "${EXECUTABLE}" -functions
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} -functions failed (${status}):\n${errors}")
endif()

set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_:]*)\\(\\)$")
    set(function "${CMAKE_MATCH_1}")
    string(REPLACE "::" "." name "${TARGET}.${function}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[${function}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
      " ENVIRONMENT [==[${environment}]==] LABELS [==[${labels}]==])\n")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} -functions listed no test functions")
endif()
file(WRITE "${OUTPUT}" "${script}")
