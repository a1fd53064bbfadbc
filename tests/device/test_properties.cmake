# Read by ctest after the discovered test lists. All tests of the device's
# libraries carry the label "devicelib" (ctest -L devicelib); those that change
# what the whole device sees run alone.
foreach(list coshell_logic_test_TESTS coshell_device_test_TESTS coshell_serial_test_TESTS getdisk_test_TESTS)
  if(${list})
    set_tests_properties(${${list}} PROPERTIES LABELS devicelib)
  endif()
endforeach()
foreach(list coshell_serial_test_TESTS getdisk_test_TESTS)
  if(${list})
    set_tests_properties(${${list}} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
