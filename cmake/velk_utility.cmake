# velk_add_utility(<name> LIBRARY <library> SOURCES <source>... [LINK <library>...]
#                  [RESOURCE_DEPENDS <file>...])
#
# One of the home screen's utilities, from utilities/<name> (main.cpp) and
# resources/<name> (<name>.rc, resource.h, art/<name>.mvg):
#   <name>_resources  the resource script, with the icon drawn from art/<name>.mvg
#                     into ${CMAKE_CURRENT_BINARY_DIR}/art (RESOURCE_DEPENDS: other
#                     files the script takes, made by the caller)
#   <library>         the dialog and its rules (SOURCES), on the shared frame and
#                     LINK, so that the tests drive the dialog with its real template
#   <name>            the program, installed into the home screen's folder
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/artwork.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../device/install.cmake)

function(velk_add_utility name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "SOURCES;LINK;RESOURCE_DEPENDS")
  if(NOT arg_LIBRARY OR NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velk_add_utility(${name} LIBRARY library SOURCES ... [LINK ...] [RESOURCE_DEPENDS ...])")
  endif()
  set(res ${PROJECT_SOURCE_DIR}/resources/${name})
  set(art ${CMAKE_CURRENT_BINARY_DIR}/art)
  file(MAKE_DIRECTORY ${art})
  velk_draw_icon(${art}/${name}.ico ${res}/art/${name}.mvg)

  add_library(${name}_resources OBJECT ${res}/${name}.rc)
  target_include_directories(${name}_resources PRIVATE ${art} ${res})
  set_source_files_properties(${res}/${name}.rc PROPERTIES
    OBJECT_DEPENDS "${art}/${name}.ico;${arg_RESOURCE_DEPENDS};${res}/resource.h")

  add_library(${arg_LIBRARY} STATIC ${arg_SOURCES})
  target_include_directories(${arg_LIBRARY} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${res})
  target_link_libraries(${arg_LIBRARY} PUBLIC utilityframe ${arg_LINK})

  add_executable(${name} WIN32 main.cpp)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARY} ${name}_resources)
  target_link_options(${name} PRIVATE -municode)
  install(TARGETS ${name} RUNTIME DESTINATION ${VELK_PROGRAM_DIR})
endfunction()
