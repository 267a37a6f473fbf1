# TestFramework.cmake: builds Debian's GoogleTest sources for the current target.
set(ZNSSHOT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${ZNSSHOT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

include(GoogleTest)

# The test code carries line tables only: a failure's or a sanitizer's stack still names functions,
# files and lines (inlined frames too), and the build spends far less on debug information. The
# code under test keeps its preset's full debug information.
set(ZNSSHOT_TEST_DEBUG_INFO $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
foreach(framework gtest gtest_main gmock gmock_main)
  target_compile_options(${framework} PRIVATE ${ZNSSHOT_TEST_DEBUG_INFO})
endforeach()

# One precompiled header for every test program of the build tree: GoogleTest and the standard
# headers the tests include, on Windows the SDK's too (on Linux the platform's own are small).
# Its owner is a program of its own so that the header is built with a program's flags, as the
# test programs use it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_headers.cpp CONTENT "int main() { return 0; }\n")
add_executable(znsshot_test_headers EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/test_headers.cpp)
target_link_libraries(znsshot_test_headers PRIVATE znsshot_platform GTest::gmock GTest::gtest_main)
target_compile_options(znsshot_test_headers PRIVATE ${ZNSSHOT_TEST_DEBUG_INFO})
# libstdc++'s char_traits.h turns three warnings off around its copies with diagnostic pragmas,
# which GCC 12 does not keep in a precompiled header: without these its false reports on
# std::string's operator+ would show in the tests that build strings so.
set(ZNSSHOT_TEST_WARNINGS
    $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds$<SEMICOLON>-Wno-stringop-overflow$<SEMICOLON>-Wno-stringop-overread>)
target_compile_options(znsshot_test_headers PRIVATE ${ZNSSHOT_TEST_WARNINGS})
set(test_headers
  <gtest/gtest.h>
  <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <future> <memory> <mutex> <optional> <sstream> <string> <thread> <vector>)
if(WIN32)
  list(APPEND test_headers <platform/win32.h> <platform/dshow.h> <platform/com_ptr.h>)
endif()
target_precompile_headers(znsshot_test_headers PRIVATE ${test_headers})

# A preset that never runs the tests of some labels (linux-tsan the pixel kernels, the sanitizer and
# Windows presets the stress runs) leaves their programs out of its build: they are still defined,
# to be built by name, but not built by default nor registered with CTest.
set(ZNSSHOT_UNBUILT_TEST_LABELS "" CACHE STRING "Labels of the test programs this build leaves out")

# znsshot_add_test(NAME SOURCES src... [LIBRARIES lib...] [LABELS label...])
# One GoogleTest program; each of its cases becomes a CTest test.
function(znsshot_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  set(unbuilt "")
  foreach(label ${ARG_LABELS})
    if(label IN_LIST ZNSSHOT_UNBUILT_TEST_LABELS)
      set(unbuilt EXCLUDE_FROM_ALL)
    endif()
  endforeach()
  add_executable(${name} ${unbuilt} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM znsshot_test_headers)
  znsshot_skip_shared_headers_where_guids_are_defined(${CMAKE_CURRENT_SOURCE_DIR} ${ARG_SOURCES})
  if(unbuilt)
    return()
  endif()
  set(properties "")
  if(ARG_LABELS)
    set(properties PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${properties})
endfunction()
