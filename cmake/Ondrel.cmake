# Shared build settings and the helpers every library folder uses.

# Warnings fail the build in the presets that CI and developers use; a
# packager's own build type and compiler only see them.
option(ONDREL_WERROR "Treat compiler warnings as errors" OFF)

add_library(ondrel_warnings INTERFACE)
target_compile_options(ondrel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
  $<$<BOOL:${ONDREL_WERROR}>:-Werror>)

add_library(ondrel_sanitizers INTERFACE)
if(ONDREL_BUILD_FUZZ)
  # Libraries get coverage instrumentation; only the fuzz executables link the driver.
  target_compile_options(ondrel_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(ONDREL_SANITIZE)
  target_compile_options(ondrel_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    # clang 14 cannot emit coroutine frames under -fsanitize=function ("Cannot
    # represent a difference across sections").
    $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)
  target_link_options(ondrel_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# ondrel_library(<name> [DEPS <public deps>...] [PRIVATE_DEPS <deps>...] [TEST_DEPS <deps>...])
#
# A library folder holds include/ (public headers), src/ (sources and private
# headers) and tests/ (*_test.cpp, with fixtures under tests/data).
function(ondrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name}
      PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}
      PUBLIC ${ARG_DEPS} ondrel_sanitizers
      PRIVATE ${ARG_PRIVATE_DEPS} ondrel_warnings)
  else()
    # Header-only for now: plain records with no behaviour yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ondrel_sanitizers)
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(ONDREL_BUILD_TESTS AND tests)
    add_executable(${name}-tests ${tests})
    target_include_directories(${name}-tests PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name}-tests PRIVATE
      ${name} ${ARG_TEST_DEPS} GTest::gtest_main GTest::gmock ondrel_warnings)
    target_compile_definitions(${name}-tests PRIVATE
      ONDREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name}-tests DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS ${name})
  endif()
endfunction()

# ondrel_test_support(<name> [DEPS <deps>...])
#
# A header-only helper shared by the tests of several libraries, under
# include/ondrel/test_support/.
function(ondrel_test_support name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} INTERFACE ${ARG_DEPS})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/EmbedFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/BrowserCheck.cmake)
