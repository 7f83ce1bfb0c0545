# Helpers shared by every component's CMakeLists.txt.

# Adds every direct sub-folder of DIR that holds a CMakeLists.txt, in sorted order,
# so that areas can add their tests and benchmarks without touching a shared file. The folders of
# tests/ label their tests with the folder's name.
function(mivo_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
      if(dir STREQUAL "tests")
        # Every test of tests/<child> carries the label <child>: `ctest -L '^net$'` runs one area.
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/${child} APPEND PROPERTY LABELS ${child})
      endif()
    endif()
  endforeach()
endfunction()

# mivo_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABEL label])
# A GoogleTest executable registered with CTest, one CTest entry per test case. Every test under
# tests/ also carries the name of its tests/ folder as a label (see mivo_add_subdirectories);
# LABEL adds one more (tests/game adds the folder of the game module under test).
function(mivo_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set(props "")
  if(T_LABEL)
    set(props PROPERTIES LABELS ${T_LABEL})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# mivo_add_bench(NAME name SOURCES a.cpp ... LIBS lib ... [DEFINITIONS d ...] [DEPENDS target ...])
# Benchmarks are built with the rest but never run by the tests; without Google Benchmark none is built.
function(mivo_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS;DEFINITIONS;DEPENDS" ${ARGN})
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  if(B_DEFINITIONS)
    target_compile_definitions(${B_NAME} PRIVATE ${B_DEFINITIONS})
  endif()
  if(B_DEPENDS)
    add_dependencies(${B_NAME} ${B_DEPENDS})
  endif()
endfunction()
