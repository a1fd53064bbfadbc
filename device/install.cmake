# Where the device's files go. Every destination is relative to the device's
# root: `cmake --install build --prefix <device>/drive_c` (./velk does this) puts
# them into the emulated device, whose drive C: is the device's root.
#
#   VELK_WINDOWS_DIR   "\Windows": the device maker's libraries and tools (Wine's
#                      own system folder, spelled as Wine spells it)
#   VELK_PROGRAM_DISK  "\Program Disk": the device's built-in programs
#   VELK_PROGRAM_DIR   "\Nand Disk\Program Files\VelkMenu": the home screen, its
#                      utilities and its data
#
# Everything that installs into the device includes this file first (the top
# level does, before any folder; the utilities' and the tests' CMake functions
# do too), so that no folder depends on the order in which the others are
# added; it takes effect once.
#
# Programs and data that are ours to replace on every install use install()
# with these destinations. What the user may change (page files, anything he
# edits in the program folder) goes through velk_install_first_run(), which
# copies a file only when the device does not have it yet.
include_guard(GLOBAL)

set(VELK_WINDOWS_DIR "windows" CACHE INTERNAL "Device folder \\Windows, relative to the device root")
set(VELK_PROGRAM_DISK "Program Disk" CACHE INTERNAL "Device folder \\Program Disk")
set(VELK_PROGRAM_DIR "Nand Disk/Program Files/VelkMenu" CACHE INTERNAL "The home screen's folder")

# velk_install_first_run(DESTINATION <dir> [FILES <file>...] [DIRECTORY <dir>...])
# Installs the files, or the contents of the directories (recursively, keeping
# their relative paths; a directory "x" is copied as <dir>/x, "x/" as its
# contents), into <dir> on the device, each only if it is not there yet. Paths
# may be relative to the calling CMakeLists.txt or absolute (generated files).
function(velk_install_first_run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DESTINATION" "FILES;DIRECTORY")
  if(NOT arg_DESTINATION OR (NOT arg_FILES AND NOT arg_DIRECTORY) OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velk_install_first_run(DESTINATION dir FILES ... | DIRECTORY ...)")
  endif()
  set(sources)
  foreach(item IN LISTS arg_FILES arg_DIRECTORY)
    if(NOT IS_ABSOLUTE "${item}")
      set(item "${CMAKE_CURRENT_SOURCE_DIR}/${item}")
    endif()
    list(APPEND sources "${item}")
  endforeach()
  set(helper "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/install-missing.cmake")
  install(CODE "set(VELK_MISSING_SOURCES \"${sources}\")
set(VELK_MISSING_DESTINATION \"${arg_DESTINATION}\")
include(\"${helper}\")")
endfunction()

# The device's folders, empty where nothing is installed into them.
install(DIRECTORY DESTINATION "Program Disk")
install(DIRECTORY DESTINATION "Nand Disk/Program Files")
install(DIRECTORY DESTINATION "Nand Disk/My Documents")
install(DIRECTORY DESTINATION "Storage Card/My Documents")
install(DIRECTORY DESTINATION "${VELK_PROGRAM_DIR}")
