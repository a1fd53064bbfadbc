# Read by ctest after the discovered test lists: the start menu's tests that
# move the pointer, start programs or end the device's applications run alone.
foreach(test IN LISTS start_menu_test_TESTS)
  if(test MATCHES "^StartMenuSerial\\.")
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
