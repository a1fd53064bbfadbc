# The test programs: each a GoogleTest program whose tests ctest finds by
# asking the program (on the test device, through the emulator), every test
# its own ctest entry so that one failure names itself.
#
# velk_add_test_program(<name> <source>...
#                       [LIBRARIES <library>...]   linked besides gtest_main
#                       [LABEL <label>]            given to every test
#                       [TIMEOUT <seconds>]        per test (300)
#                       [EMULATOR <program>]       runs the program instead of
#                                                  the device's emulator
#                       [RUN_SERIAL]               every test runs alone
#                       [RUN_ALONE <list file>])   the tests that run alone
#
# A RUN_ALONE list sits next to the tests it names: one entry a line, a test
# suite ("StartMenuSerial": each of its tests) or one test
# ("Suite.Test"); "#" begins a comment. Those tests get RUN_SERIAL.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/googletest.cmake)

function(velk_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RUN_SERIAL" "TIMEOUT;EMULATOR;RUN_ALONE;LABEL" "LIBRARIES")
  if(NOT arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velk_add_test_program(${name}): no sources")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE gtest_main ${arg_LIBRARIES})
  target_link_options(${name} PRIVATE -mconsole)
  if(arg_EMULATOR)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${arg_EMULATOR})
  endif()

  set(properties TIMEOUT ${arg_TIMEOUT})
  if(arg_LABEL)
    list(APPEND properties LABELS ${arg_LABEL})
  endif()
  if(arg_RUN_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})

  if(arg_RUN_ALONE)
    if(NOT IS_ABSOLUTE ${arg_RUN_ALONE})
      set(arg_RUN_ALONE ${CMAKE_CURRENT_SOURCE_DIR}/${arg_RUN_ALONE})
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_RUN_ALONE})
    file(STRINGS ${arg_RUN_ALONE} lines)
    set(entries "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*" "" line "${line}")
      string(STRIP "${line}" line)
      if(line)
        list(APPEND entries "${line}")
      endif()
    endforeach()
    # The test names are known only once ctest has read the discovered list
    # (${name}_TESTS); this script, read after it, marks the listed ones.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_run_alone.cmake)
    file(WRITE ${script} "# Generated from ${arg_RUN_ALONE}: the tests of ${name} that run alone.
set(entries \"${entries}\")
foreach(test IN LISTS ${name}_TESTS)
  string(FIND \"\${test}\" \".\" dot)
  string(SUBSTRING \"\${test}\" 0 \${dot} suite)
  list(FIND entries \"\${suite}\" as_suite)
  list(FIND entries \"\${test}\" as_test)
  if(as_suite GREATER -1 OR as_test GREATER -1)
    set_tests_properties(\${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
