# One static library per source folder: every .cpp in the folder belongs to it.
function(zel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose sources have not been written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per test folder: linking is what costs, so a folder's files share one link.
# Discovery still makes every test case its own ctest entry, run in its own process.
function(zel_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _tests)
    return()
  endif()
  set(_target test_${folder})
  add_executable(${_target} ${_tests})
  target_link_libraries(${_target} PRIVATE ${ARG_DEPS} zel_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${_target} PRIVATE ZEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${_target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;ZEL_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()

# One benchmark program per bench folder, for the same reason.
function(zel_benchmarks folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _benches)
    return()
  endif()
  add_executable(bench_${folder} ${_benches})
  target_link_libraries(bench_${folder} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(bench_${folder} PRIVATE ZEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
