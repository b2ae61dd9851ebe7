# Included by CTest before it runs: one test per test suite of a test program, named
# <folder>.<suite>. A suite's tests run in one process, each with fresh settings and folders
# (support/testmain.cpp): a process per test spent most of the suite's time, under the sanitizers
# above all, starting the program. The list of suites is read from the program when it is newer.
#   program  the test program      folder  its source folder      properties  the tests' properties
#   suite_timeouts  suite=seconds for the suites that take longer than properties allow
#   suite_costs     suite=seconds for the suites that start before the others
if(NOT EXISTS "${program}")
  add_test("${folder}_NOT_BUILT" "${folder}_NOT_BUILT")
  return()
endif()
set(list_file "${program}.suites")
if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${program}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    # A program that cannot list its tests fails as a test of its own, with what it said.
    add_test("${folder}_CANNOT_LIST" "${CMAKE_COMMAND}" -E echo "${program}: ${result} ${errors}")
    set_tests_properties("${folder}_CANNOT_LIST" PROPERTIES WILL_FAIL TRUE)
    return()
  endif()
  # A suite's line starts at the margin and ends with a dot; a comment may follow
  # ("  # TypeParam = ..."); its tests' lines are indented.
  string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*" lines "${listing}")
  set(suites)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "\\.( .*)?$" "" suite "${line}")
    list(APPEND suites "${suite}")
  endforeach()
  file(WRITE "${list_file}" "${suites}")
endif()
file(READ "${list_file}" suites)
foreach(suite IN LISTS suites)
  # A parameterized suite is listed as Prefix/Suite; the test's name drops the prefix.
  string(REGEX REPLACE "^.*/" "" name "${suite}")
  add_test("${folder}.${name}" "${program}" "--gtest_filter=${suite}.*")
  set_tests_properties("${folder}.${name}" PROPERTIES ${properties})
  foreach(timeout IN LISTS suite_timeouts)
    if(timeout MATCHES "^${name}=([0-9]+)$")
      set_tests_properties("${folder}.${name}" PROPERTIES TIMEOUT ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(cost IN LISTS suite_costs)
    if(cost MATCHES "^${name}=([0-9]+)$")
      set_tests_properties("${folder}.${name}" PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
