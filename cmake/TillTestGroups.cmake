# ctest's tests: the cases of a test executable, a few of one suite to a process.
#
# Each case once ran in a process of its own. Starting a test executable (mapping and binding
# its hundred shared libraries, GoogleTest's registration) costs 20 to 60 ms of processor time,
# about 40 % of the whole suite's on two cores. Running up to TILL_TEST_GROUP cases of one suite
# in one process (GoogleTest runs them in order, as a developer running the executable does)
# takes that to a quarter; the suites stay apart, so a suite's fixture never shares a process
# with another suite's. TILL_TEST_GROUP=1 gives each case its own process again.
#
# This file is included twice: by till_add_test at configure time, which registers the
# discovery, and by the discovery itself when ctest starts (TILL_TEST_GROUPS_DISCOVER), which
# lists the executable's cases and writes the tests.

if(NOT TILL_TEST_GROUPS_DISCOVER)
  set(TILL_TEST_GROUP 8 CACHE STRING "Test cases of one suite that ctest runs in one process")

  # till_test_groups(<target> LABELS <labels...> TIMEOUT <seconds per case> ENVIRONMENT <vars...>)
  function(till_test_groups target)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
    set(dir "${CMAKE_CURRENT_BINARY_DIR}")
    set(ctest_file "${dir}/${target}_tests.cmake")
    set(include_file "${dir}/${target}_include.cmake")
    set(exe "$<TARGET_FILE:${target}>")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[${exe}]==])
  if(NOT EXISTS [==[${ctest_file}]==] OR
     NOT [==[${ctest_file}]==] IS_NEWER_THAN [==[${exe}]==] OR
     NOT [==[${ctest_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    set(TILL_TEST_GROUPS_DISCOVER ON)
    include([==[${PROJECT_SOURCE_DIR}/cmake/TillTestGroups.cmake]==])
    till_write_test_groups(
      EXECUTABLE [==[${exe}]==]
      WORKING_DIRECTORY [==[${dir}]==]
      CTEST_FILE [==[${ctest_file}]==]
      GROUP [==[${TILL_TEST_GROUP}]==]
      TIMEOUT [==[${ARG_TIMEOUT}]==]
      LABELS [==[${ARG_LABELS}]==]
      ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])
  endif()
  include([==[${ctest_file}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  endfunction()
  return()
endif()

# A bracket argument for a name: GoogleTest's names hold no "]==]".
function(_till_bracket out value)
  set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

function(till_write_test_groups)
  cmake_parse_arguments(ARG "" "EXECUTABLE;WORKING_DIRECTORY;CTEST_FILE;GROUP;TIMEOUT"
    "LABELS;ENVIRONMENT" ${ARGN})
  execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARG_EXECUTABLE} could not list its tests (${result}):\n${listing}${errors}")
  endif()

  _till_bracket(exe "${ARG_EXECUTABLE}")
  _till_bracket(workdir "${ARG_WORKING_DIRECTORY}")
  list(JOIN ARG_LABELS ";" labels)
  _till_bracket(labels "${labels}")
  list(JOIN ARG_ENVIRONMENT ";" environment)
  _till_bracket(environment "${environment}")
  set(script "")

  # Suite lines end with "." and cases are indented by two spaces; either may carry a comment
  # ("  # GetParam() = ...").
  set(suites "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  #.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      list(APPEND suites "${key}")
      set(suite_${key} "${suite}")
      set(cases_${key} "")
    elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED key)
      set(case "${CMAKE_MATCH_1}")
      if(case MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
        # Listed as not run, as ctest lists a disabled test.
        _till_bracket(name "${suite}.${case}")
        string(APPEND script "add_test(${name} ${exe})\n"
          "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
      else()
        list(APPEND cases_${key} "${case}")
      endif()
    endif()
  endforeach()

  foreach(key IN LISTS suites)
    set(suite "${suite_${key}}")
    list(LENGTH cases_${key} cases)
    if(cases EQUAL 0)
      continue()
    endif()
    math(EXPR groups "(${cases} + ${ARG_GROUP} - 1) / ${ARG_GROUP}")
    set(group 0)
    set(first 0)
    while(first LESS cases)
      math(EXPR group "${group} + 1")
      math(EXPR last "${first} + ${ARG_GROUP} - 1")
      if(last GREATER_EQUAL cases)
        math(EXPR last "${cases} - 1")
      endif()
      set(filter "")
      set(size 0)
      foreach(i RANGE ${first} ${last})
        list(GET cases_${key} ${i} case)
        list(APPEND filter "${suite}.${case}")
        math(EXPR size "${size} + 1")
      endforeach()
      list(JOIN filter ":" filter)
      if(cases EQUAL 1)
        set(name "${suite}.${case}")
      elseif(groups EQUAL 1)
        set(name "${suite}")
      else()
        set(name "${suite} (${group} of ${groups})")
      endif()
      _till_bracket(name "${name}")
      _till_bracket(filter "--gtest_filter=${filter}")
      # A case alone keeps its time; each further case adds a minute.
      math(EXPR timeout "${ARG_TIMEOUT} + 60 * (${size} - 1)")
      string(APPEND script "add_test(${name} ${exe} ${filter})\n"
        "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${workdir} "
        "LABELS ${labels} TIMEOUT ${timeout} ENVIRONMENT ${environment}")
      # A case GoogleTest skips (no Xvfb, no audio) shows as not run when it is alone; in a group
      # the others still count.
      if(size EQUAL 1)
        string(APPEND script " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
      endif()
      string(APPEND script ")\n")
      math(EXPR first "${last} + 1")
    endwhile()
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${script}")
endfunction()
