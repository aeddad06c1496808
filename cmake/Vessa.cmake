# Helpers used by each folder's CMakeLists.txt.
include(GoogleTest)

# vessa_library(<target> [SHARED] [OUTPUT_NAME <name>] [DEPS <libs...>] [EXCLUDE <files...>])
# Globs every .cpp/.c under the current folder but the EXCLUDE ones (paths relative to it, built into a
# library of their own); a folder without sources is an error.
function(vessa_library target)
  cmake_parse_arguments(ARG "SHARED" "OUTPUT_NAME" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(_excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_excluded})
  endforeach()
  if(NOT _sources)
    message(FATAL_ERROR "vessa_library(${target}): no .cpp or .c files under ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${_sources})
  else()
    add_library(${target} STATIC ${_sources})
  endif()
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# vessa_test(<name> LABEL <label> [TIMEOUT <seconds>] [PER_SUITE] [DEPS <libs...>])
# Globs every .cpp under the current folder; a test folder without sources is an error. Each test may take
# TIMEOUT seconds (default 300). PER_SUITE registers one test per test suite instead of one per test case,
# for suites whose cases share work done once per process (a whole visit played in SetUpTestSuite): run case
# by case, every case would play the visit again.
function(vessa_test name)
  cmake_parse_arguments(ARG "PER_SUITE" "LABEL;TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    message(FATAL_ERROR "vessa_test(${name}): no .cpp files under ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  # The system's tests stand on the system library, which owns its reset (AppStatics); the main job is
  # tested by the app, site and end-to-end tests.
  if(ARG_LABEL MATCHES "^(sdk|foundation|session|world|navigation|recognition|ui)$" AND "vessa_sim_app" IN_LIST ARG_DEPS)
    message(FATAL_ERROR "vessa_test(${name}): the tests of a system folder do not link the main job (vessa_sim_app)")
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock_main GTest::gtest Threads::Threads)
  if(ARG_PER_SUITE)
    _vessa_add_suites(${name} "${ARG_LABEL}" ${ARG_TIMEOUT} ${_sources})
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# One test <Suite> per suite named by a TEST or TEST_F in the sources, running the suite's cases. Any other
# kind of case (parameterised, typed) in these sources is an error, so no case goes unregistered.
function(_vessa_add_suites name label timeout)
  set(_suites "")
  foreach(_source ${ARGN})
    file(STRINGS ${_source} _lines REGEX "^[ \t]*(TEST|TYPED_TEST)[A-Z_]*[ \t]*\\(")
    foreach(_line ${_lines})
      if(NOT _line MATCHES "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,")
        message(FATAL_ERROR "vessa_test(${name} PER_SUITE): only TEST and TEST_F cases can be registered by "
                            "suite; ${_source} has: ${_line}")
      endif()
      list(APPEND _suites ${CMAKE_MATCH_2})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _suites)
  if(NOT _suites)
    message(FATAL_ERROR "vessa_test(${name} PER_SUITE): no TEST or TEST_F case found")
  endif()
  foreach(_suite ${_suites})
    add_test(NAME ${_suite} COMMAND ${name} --gtest_filter=${_suite}.* WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${_suite} PROPERTIES LABELS "${label}" TIMEOUT ${timeout})
  endforeach()
endfunction()

# vessa_bench(<name> [DEPS <libs...>] [SOURCES <files...>])
# Globs every .cpp under the current folder unless SOURCES names the benchmark's own files (a folder that
# also holds a library the benchmark loads).
function(vessa_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(_sources ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vessa_bench_main benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY VESSA_BENCHMARKS ${name})
endfunction()
