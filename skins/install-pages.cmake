# Install-time step for the demo page set: copies each of VELK_PAGE_SOURCES
# into VELK_PAGE_DESTINATION under the install prefix unless the device already
# has a page file of that name with something in it. A page file of 0 bytes
# holds nothing of the user's: the home screen leaves one behind for every page
# number it merely visits before a page set exists, so such a file gets the
# demo page; every other page file is the user's and stays as it is.
set(_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VELK_PAGE_DESTINATION}")
file(MAKE_DIRECTORY "${_folder}")
foreach(_source IN LISTS VELK_PAGE_SOURCES)
  get_filename_component(_name "${_source}" NAME)
  set(_target "${_folder}/${_name}")
  set(_size 0)
  if(EXISTS "${_target}")
    file(SIZE "${_target}" _size)
  endif()
  if(EXISTS "${_target}" AND _size GREATER 0)
    message(STATUS "Kept: ${_target}")
  else()
    file(COPY_FILE "${_source}" "${_target}")
    message(STATUS "Installing (demo page): ${_target}")
  endif()
endforeach()
