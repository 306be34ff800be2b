# Standard headers nearly every file includes, parsed once per target instead of once per
# translation unit. Only for clang (CI's sanitizer build): g++ 12 at -O3 with them
# precompiled takes std::string's inlined copies for overflowing memcpy calls.
set(ZEL_STD_HEADERS <string> <vector> <memory> <cstdint> <algorithm> <cmath> <functional>)
set(ZEL_PCH OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZEL_PCH ON)
endif()

# Code the fuzz targets reach is built with their coverage feedback; the runtime that takes it
# is linked only into the fuzz targets, the sanitizers' runtime has empty stand-ins for the rest.
function(zel_fuzz_coverage target)
  if(ZEL_FUZZ AND ZEL_FUZZ_COVERAGE)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# One precompiled header for every library and one for every test program, each made by a
# small target of its own with their flags: made once, not once per target. The donor sees
# SDL's compile definitions, as the targets that reuse its header do.
function(zel_pch_donor name)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_donor.cpp)
  target_link_libraries(${name} PRIVATE PkgConfig::SDL2)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

function(zel_library_pch target)
  if(NOT ZEL_PCH)
    return()
  endif()
  if(NOT TARGET zel_pch_library)
    zel_pch_donor(zel_pch_library ${ZEL_STD_HEADERS})
    zel_fuzz_coverage(zel_pch_library)
  endif()
  target_precompile_headers(${target} REUSE_FROM zel_pch_library)
endfunction()

# A program started hundreds of times a run (test programs, the fuzz program): linked as a
# fixed-address executable, so the loader has no relocations to apply at each start (a sanitizer
# build has about a million), and lld links it in a fraction of GNU ld's time. Without lld,
# GNU ld packs the relocations instead (see CMakeLists.txt). The game itself stays
# position-independent.
function(zel_quick_start target)
  if(ZEL_HAS_LLD)
    target_link_options(${target} PRIVATE -no-pie)
  elseif(ZEL_HAS_PACKED_RELOCS)
    target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
  endif()
endfunction()

# The flags of test code, shared by the test programs and their precompiled header.
function(zel_test_compile_options target)
  # Test code itself runs unoptimised, which compiles a third faster than -O1 (most of a
  # clean build is test code); the libraries under test keep their build type's optimisation.
  target_compile_options(${target} PRIVATE -O0)
  # A batch includes the test files, so g++ takes their anonymous-namespace fixtures for
  # header types; each file is still compiled exactly once, in one translation unit.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(ZEL_SANITIZE)
    # The per-pointer undefined-behaviour checks more than double the compile time of a
    # test file (every assertion macro is pointer work). The code under test keeps every
    # check; a test's own pointer faults still meet AddressSanitizer.
    target_compile_options(${target} PRIVATE -fno-sanitize=alignment,null,object-size,vptr)
    # Line tables of test code cost a quarter of its compile; a failed assertion names its
    # own file and line, and the code under test keeps its tables for the sanitizers' reports.
    target_compile_options(${target} PRIVATE -g0)
  endif()
endfunction()

function(zel_test_pch target)
  if(NOT ZEL_PCH)
    return()
  endif()
  if(NOT TARGET zel_pch_test)
    # The test framework's header is most of what a test batch parses.
    zel_pch_donor(zel_pch_test <gtest/gtest.h> ${ZEL_STD_HEADERS} <filesystem>)
    zel_test_compile_options(zel_pch_test)
    target_link_libraries(zel_pch_test PRIVATE GTest::gtest)
  endif()
  target_precompile_headers(${target} REUSE_FROM zel_pch_test)
endfunction()

# One static library per source folder: every .cpp in the folder belongs to it.
function(zel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${ZEL_UNITY} UNITY_BUILD_BATCH_SIZE ${ZEL_LIBRARY_UNITY_BATCH})
    zel_fuzz_coverage(${name})
    zel_library_pch(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose sources have not been written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# How the address checker runs the tests. A small quarantine that is never handed back to the
# system, and fills of fresh blocks cut to their first 256 bytes: the game and the software
# rasteriser allocate and free picture-sized blocks all the time, and with the defaults most of a
# GL test's time went to page faults, TLB flushes and filling buffers about to be overwritten.
# Freed memory still waits in quarantine, and small objects are still filled whole.
# Ten frames of each allocation's stack, not thirty: a report still names the caller that
# allocated, and collecting the stacks was a twentieth of a game test's time.
set(ZEL_ASAN_TEST_OPTIONS "quarantine_size_mb=16:max_malloc_fill_size=256:allocator_release_to_os_interval_ms=-1:malloc_context_size=10")

# Test suites whose cases each need a process of their own (see cmake/zel_test_suites.cmake).
set(ZEL_CASE_SUITES "^(ZELRoadTest|ZELPlaythroughTest)$")

# One test program per test folder: linking is what costs, so a folder's files share one link.
# Each test suite is its own ctest entry, its cases run in one process.
# Files that run a real GL device (they include a GL fixture) go into a second program,
# test_<folder>_gl: Mesa leaks from its shader JIT, so leak checking is off there, and only there.
function(zel_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  set(_plain)
  set(_gl)
  foreach(_t ${_tests})
    file(STRINGS ${_t} _uses_gl REGEX "#include \"([a-z]+/)?(gl_fixture|gl_context|shader_fixture)\\.h\"|__asan_default_options")
    if(_uses_gl)
      list(APPEND _gl ${_t})
    else()
      list(APPEND _plain ${_t})
    endif()
  endforeach()
  # The software rasteriser draws on the test's own thread: with two tests on two cores its
  # worker threads mostly wait on each other, and every draw costs the same on one thread.
  set(_env "LP_NUM_THREADS=0;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;ZEL_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  foreach(_kind plain gl)
    if(NOT _${_kind})
      continue()
    endif()
    if(_kind STREQUAL "gl")
      set(_target test_${folder}_gl)
      set(_kind_env "${_env};ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:${ZEL_ASAN_TEST_OPTIONS}")
    else()
      set(_target test_${folder})
      set(_kind_env "${_env};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:${ZEL_ASAN_TEST_OPTIONS}")
    endif()
    add_executable(${_target} ${_${_kind}})
    # Test files share a handful of translation units: parsing the test framework's headers
    # once per batch instead of once per file is most of a test program's compile time.
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ${ZEL_UNITY} UNITY_BUILD_BATCH_SIZE ${ZEL_TEST_UNITY_BATCH})
    zel_test_compile_options(${_target})
    zel_test_pch(${_target})
    zel_quick_start(${_target})
    target_link_libraries(${_target} PRIVATE ${ARG_DEPS} zel_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${_target} PRIVATE ZEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Whole-game suites take seconds each: beside that a start costs nothing, and one to an entry
    # they spread over the cores.
    set(_per_test ${ZEL_SUITES_PER_TEST})
    if(folder STREQUAL "game")
      set(_per_test 1)
    endif()
    # Listed when ctest starts (and the program is newer than the list), like the test
    # framework's own discovery, but one entry per suite (or per run of suites, see
    # cmake/zel_test_suites.cmake).
    set(_include "${CMAKE_CURRENT_BINARY_DIR}/${_target}_include.cmake")
    file(GENERATE OUTPUT "${_include}" CONTENT
"set(ZEL_EXE [==[$<TARGET_FILE:${_target}>]==])
set(ZEL_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${_target}_suites_${_per_test}.cmake]==])
set(ZEL_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(ZEL_ENV [==[${_kind_env}]==])
set(ZEL_CASE_SUITES [==[${ZEL_CASE_SUITES}]==])
set(ZEL_SUITES_PER_TEST [==[${_per_test}]==])
if(EXISTS \"\${ZEL_EXE}\")
  include([==[${PROJECT_SOURCE_DIR}/cmake/zel_test_suites.cmake]==])
else()
  add_test(${_target}_NOT_BUILT ${_target}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
  endforeach()
endfunction()

# One benchmark program per bench folder, for the same reason.
function(zel_benchmarks folder)
  cmake_parse_arguments(ARG "" "" "DEPS;ALONE" ${ARGN})
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  if(NOT _benches)
    return()
  endif()
  add_executable(bench_${folder} ${_benches})
  zel_library_pch(bench_${folder})
  # A bench file is small beside the headers it parses: eight share a unity source. Files whose
  # file-local names clash with another's (ALONE) are compiled on their own.
  set_target_properties(bench_${folder} PROPERTIES UNITY_BUILD ${ZEL_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  foreach(_alone ${ARG_ALONE})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${_alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_link_libraries(bench_${folder} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(bench_${folder} PRIVATE ZEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # bench_once.h, shared by the folders.
  target_include_directories(bench_${folder} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  # Each benchmark once, as a test: one that cannot set up its case reports an error and still
  # ends the program with 0, so the error line is what fails it. The figures are not looked at,
  # so fixed counts of iterations shrink to one as well (ZEL_BENCH_ONCE, bench/bench_once.h).
  if(ZEL_TESTS)
    add_test(NAME bench_${folder}_runs COMMAND bench_${folder} --benchmark_min_time=0.000001 --benchmark_color=false
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(bench_${folder}_runs PROPERTIES
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
      ENVIRONMENT "ZEL_BENCH_ONCE=1;LP_NUM_THREADS=0;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null")
  endif()
endfunction()

# Generated demo data: each file is first written into built_dir by its own rule (rebuilt when
# its source or its tool changes), then copied into data/ by one step that rewrites any copy
# that differs. The step leaves a stamp and runs again only when a built file is newer than it
# or a copy is missing (the copies are its by-products): a build with nothing changed starts no
# process for it. Files are named relative to data/; a test checks that the copies match.
function(zel_demo_data target built_dir)
  if(ZEL_PREBUILT_DATA)
    # The rules stay defined but nothing asks for their outputs, so none runs.
    add_custom_target(${target})
    return()
  endif()
  set(_built "")
  set(_copies "")
  set(_pairs "")
  foreach(_f ${ARGN})
    set(_to ${PROJECT_SOURCE_DIR}/data/${_f})
    list(APPEND _built ${built_dir}/${_f})
    list(APPEND _copies ${_to})
    string(APPEND _pairs "  [==[${built_dir}/${_f}]==] [==[${_to}]==]\n")
    set_property(GLOBAL APPEND PROPERTY ZEL_GENERATED_DATA ${built_dir}/${_f} ${_to})
  endforeach()
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_pairs.cmake)
  file(CONFIGURE OUTPUT ${_list} CONTENT "set(ZEL_DEMO_PAIRS\n${_pairs})\n")
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${_list} -P ${PROJECT_SOURCE_DIR}/cmake/copy_demo_data.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    BYPRODUCTS ${_copies}
    DEPENDS ${_built} ${_list} ${PROJECT_SOURCE_DIR}/cmake/copy_demo_data.cmake
    COMMENT "Checking ${target} in data/")
  add_custom_target(${target} ALL DEPENDS ${_stamp})
endfunction()
