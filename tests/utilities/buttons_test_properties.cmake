# Read by ctest after the discovered test lists. The button mapper's registry
# and dialog tests change the device's HardIcon keys, which other tests read and
# write too: each runs alone.
if(buttons_test_TESTS)
  foreach(test IN LISTS buttons_test_TESTS)
    if(test MATCHES "^Buttons(Registry|Dialog)Test\\.")
      set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endif()
