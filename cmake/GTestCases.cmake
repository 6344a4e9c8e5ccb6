# Read by CTest (through a folder's TEST_INCLUDE_FILES) for one GoogleTest
# binary: registers each of its cases as a CTest entry of its own, so CTest can
# spread a folder's cases over every core instead of running the whole binary
# as one long entry. Expects, set by the include file that vestrel_gtests
# writes: GTEST_BINARY, GTEST_PREFIX, GTEST_EMULATOR (may be empty),
# GTEST_ENVIRONMENT (a list), GTEST_LIST_FILE (where the case list is kept).
#
# The list is asked of the binary only when the binary is newer than the kept
# list, so a plain `ctest` costs nothing once the tree is built.

if(NOT EXISTS "${GTEST_BINARY}")
  add_test(${GTEST_PREFIX}NOT_BUILT "${GTEST_BINARY}")
  return()
endif()

if(NOT EXISTS "${GTEST_LIST_FILE}" OR "${GTEST_BINARY}" IS_NEWER_THAN "${GTEST_LIST_FILE}")
  execute_process(
    COMMAND ${GTEST_EMULATOR} "${GTEST_BINARY}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE listed
    TIMEOUT 120)
  if(NOT listed EQUAL 0)
    add_test(${GTEST_PREFIX}LIST_FAILED "${GTEST_BINARY}" --gtest_list_tests)
    return()
  endif()
  # "Suite.\n  Case\n  Case  # GetParam() = ...\n": keep Suite.Case lines.
  set(cases "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ #]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ #]+)")
      string(APPEND cases "${suite}.${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  file(WRITE "${GTEST_LIST_FILE}" "${cases}")
endif()

file(STRINGS "${GTEST_LIST_FILE}" cases)
foreach(case IN LISTS cases)
  add_test(${GTEST_PREFIX}${case} ${GTEST_EMULATOR} "${GTEST_BINARY}" "--gtest_filter=${case}")
  set_tests_properties(${GTEST_PREFIX}${case} PROPERTIES
    ENVIRONMENT "${GTEST_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endforeach()
