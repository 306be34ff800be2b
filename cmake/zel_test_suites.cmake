# Run by ctest (a test include file) for one test program: lists its test cases and adds one
# ctest entry per test suite, which runs that suite's cases in one process. A process per case
# spent most of a sanitizer run starting programs (a quarter of a second each, for cases that
# take a millisecond). Suites matching ZEL_CASE_SUITES (a regex) still get one process per case:
# they drive the whole application, whose process-wide state is made once per process.
#
# With ZEL_SUITES_PER_TEST above 1 (CI), that many suites in a row share one entry and one
# process, named by its suites joined with "+", so that -R still finds a suite: a sanitizer
# build spends about half a second starting a test program.
#
# Inputs (set by the include file): ZEL_EXE, ZEL_LIST (where the entries are cached),
# ZEL_WORKDIR, ZEL_ENV (a ;-list), ZEL_CASE_SUITES, ZEL_SUITES_PER_TEST.
if(NOT EXISTS "${ZEL_LIST}" OR "${ZEL_EXE}" IS_NEWER_THAN "${ZEL_LIST}")
  execute_process(COMMAND "${ZEL_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${ZEL_WORKDIR}"
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ZEL_EXE} failed (${_rc}): ${_err}")
  endif()
  set(_script "")
  set(_suite "")
  set(_batch "")
  set(_batch_size 0)
  if(NOT ZEL_SUITES_PER_TEST OR ZEL_SUITES_PER_TEST LESS 1)
    set(ZEL_SUITES_PER_TEST 1)
  endif()
  # One entry: NAME runs the gtest FILTER.
  macro(_zel_entry _name _filter)
    string(APPEND _script "add_test([=[${_name}]=] [==[${ZEL_EXE}]==] [==[--gtest_filter=${_filter}]==])\n")
    string(APPEND _script "set_tests_properties([=[${_name}]=] PROPERTIES WORKING_DIRECTORY [==[${ZEL_WORKDIR}]==] ENVIRONMENT [==[${ZEL_ENV}]==] FAIL_REGULAR_EXPRESSION [==[\\[==========\\] 0 tests from]==])\n")
  endmacro()
  macro(_zel_flush)
    if(_batch_size GREATER 0)
      string(REPLACE ";" "+" _bname "${_batch}")
      string(REPLACE ";" ".*:" _bfilter "${_batch}")
      _zel_entry("${_bname}" "${_bfilter}.*")
    endif()
    set(_batch "")
    set(_batch_size 0)
  endmacro()
  string(REPLACE "\n" ";" _lines "${_out}")
  foreach(_line IN LISTS _lines)
    # "Suite." or "Prefix/Suite/0.  # TypeParam = ..." then "  Case" or "  Case/1  # GetParam() = ...".
    string(REGEX REPLACE " *#.*$" "" _line "${_line}")
    if(_line MATCHES "^([^ ].*)\\.$")
      set(_suite "${CMAKE_MATCH_1}")
      if(NOT (ZEL_CASE_SUITES AND _suite MATCHES "${ZEL_CASE_SUITES}"))
        list(APPEND _batch "${_suite}")
        math(EXPR _batch_size "${_batch_size} + 1")
        if(_batch_size GREATER_EQUAL ZEL_SUITES_PER_TEST)
          _zel_flush()
        endif()
      endif()
    elseif(_line MATCHES "^  ([^ ]+)$")
      # Kept before the next match, which overwrites it.
      set(_case "${CMAKE_MATCH_1}")
      if(NOT (ZEL_CASE_SUITES AND _suite MATCHES "${ZEL_CASE_SUITES}"))
        continue()
      endif()
      set(_name "${_suite}.${_case}")
      _zel_entry("${_name}" "${_name}")
    endif()
  endforeach()
  _zel_flush()
  file(WRITE "${ZEL_LIST}" "${_script}")
endif()
include("${ZEL_LIST}")
