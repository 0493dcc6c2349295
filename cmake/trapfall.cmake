# One library per top folder: every source below the folder, picked up as files appear.
function(trapfall_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # GCC 12 at -O3 reports overlapping copies inside the standard library's string code that cannot
  # happen (they come from branches it fails to prove dead).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TRAPFALL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(trapfall_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  trapfall_warnings(${name})
endfunction()

# A test's time limit only catches a hang: sized for a busy two-core machine, where a sanitized
# build runs several times slower.
if(TRAPFALL_SANITIZE)
  set(TRAPFALL_TEST_TIMEOUT 900)
else()
  set(TRAPFALL_TEST_TIMEOUT 300)
endif()

# One test executable per top folder, cases found by CTest.
# HEAVY: a gtest filter (patterns joined by ':') of the cases that play the game in a window for
# minutes of software rendering. They get six times the time limit, count as two of ctest's jobs
# and carry the label "heavy", so that ./test runs them in its normal half only.
function(trapfall_tests folder)
  cmake_parse_arguments(ARG "" "HEAVY" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ${folder}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    TRAPFALL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRAPFALL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  trapfall_warnings(${target})
  if(NOT ARG_HEAVY)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${TRAPFALL_TEST_TIMEOUT})
    return()
  endif()
  math(EXPR heavy_timeout "${TRAPFALL_TEST_TIMEOUT} * 6")
  gtest_discover_tests(${target} TEST_FILTER "-${ARG_HEAVY}" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${TRAPFALL_TEST_TIMEOUT})
  gtest_discover_tests(${target} TEST_FILTER "${ARG_HEAVY}" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${heavy_timeout} PROCESSORS 2 LABELS heavy)
endfunction()

function(trapfall_bench folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ${folder}_bench)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${target} PRIVATE TRAPFALL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  trapfall_warnings(${target})
endfunction()
