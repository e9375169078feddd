# Registers each test function of a Qt Test executable as its own ctest
# entry "<target>.<function>", so one failure does not hide the others and
# one function can be run alone. The functions are listed after every build
# by running the executable with -functions (as gtest_discover_tests does for
# GoogleTest), so new test functions need no change here.
#
#   pellory_discover_qt_tests(<target> [TIMEOUT seconds]
#                             [ENVIRONMENT VAR=value...] [LABELS label...])
#
# An executable may print "Class::function()" lines; the entry is then
# "<target>.Class.function" and runs "<executable> Class::function".
set(PELLORY_QT_TEST_LISTER ${CMAKE_CURRENT_LIST_DIR}/QtTestList.cmake)

function(pellory_discover_qt_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Lists travel through the command line with "|" for ";".
  string(REPLACE ";" "|" environment "${ARG_ENVIRONMENT}")
  string(REPLACE ";" "|" labels "${ARG_LABELS}")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_functions.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DEXECUTABLE=$<TARGET_FILE:${target}>
      -DTARGET=${target}
      -DENVIRONMENT=${environment}
      -DLABELS=${labels}
      -DTIMEOUT=${ARG_TIMEOUT}
      -DOUTPUT=${list_file}
      -P ${PELLORY_QT_TEST_LISTER}
    BYPRODUCTS ${list_file}
    VERBATIM)
  # ctest reads the list when it exists; before the first build one entry
  # says so, as gtest_discover_tests does.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "  set_tests_properties(${target}_NOT_BUILT PROPERTIES LABELS \"${ARG_LABELS}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
