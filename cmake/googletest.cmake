# GoogleTest from Debian's source package (googletest), built with the
# project's own compiler. Its place is looked up once and kept in the cache as
# VELK_GOOGLETEST_DIR; set that to build another copy of the sources.
include_guard(GLOBAL)

find_path(VELK_GOOGLETEST_DIR NAMES googletest/include/gtest/gtest.h
          PATHS /usr/src/googletest NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "GoogleTest's sources (Debian's googletest package: /usr/src/googletest)")
if(NOT VELK_GOOGLETEST_DIR)
  message(FATAL_ERROR "GoogleTest's sources were not found: install Debian's googletest package "
                      "(./velk does) or set VELK_GOOGLETEST_DIR")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELK_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own sources are not ours to keep warning-free.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

include(GoogleTest)
