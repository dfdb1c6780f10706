# The system headers of the tests' code, precompiled once (included from tests/CMakeLists.txt).
#
# Parsing the standard library, GoogleTest, Qt's widgets, SOCI and nlohmann-json and
# instantiating their templates was a fifth of every test batch's time. With clang compiling
# the tests, tests/support/SystemHeaders.h is compiled once into a precompiled header that every
# C++ object under tests/ loads first (-include-pch): two of them, one with Qt's headers for the
# targets that use Qt and one without, since Qt's headers make an object need Qt's libraries.
#
# The compile cache hashes what a compile loads, and a precompiled header names the folder of the
# clone it was made in, so the same commit in another folder (CI's clean checkout beside a
# developer's tree) would miss on every test object. Beside each precompiled header the build
# therefore writes a checksum of what it is made of (the flags, the compiler's version and the
# headers as the preprocessor gives them, none of which names the clone), and the cache takes
# that in its place (CCACHE_PCH_EXTSUM in till-test-cxx). The precompiled headers themselves are
# made again in each build folder, in about five seconds each.
#
# clang refuses a precompiled header made with other code generation (position-independent code,
# threads, optimisation) or with a macro defined otherwise, so every object under tests/ is
# compiled -fPIC -pthread (as the ones using Qt were already) and the header is made with the
# flags of a target that uses everything it includes. A macro one target defines and the header
# does not is not checked by clang: the header therefore holds only what no target's own macro
# changes (see SystemHeaders.h).
option(TILL_TEST_PCH "Precompile the system headers of the tests' code (when clang compiles them)" ON)

set(TILL_TEST_PCH_FILE "")
set(TILL_TEST_QT_PCH_FILE "")
if(TILL_TEST_PCH AND TILL_TESTS_WITH_CLANG)
  add_compile_options(-fPIC -pthread)

  set(till_test_headers "${PROJECT_SOURCE_DIR}/tests/support/SystemHeaders.h")
  # The files' names change with the list: the compile lines change, and every test object is
  # compiled again against the new header.
  file(MD5 "${till_test_headers}" till_test_headers_md5)
  string(SUBSTRING "${till_test_headers_md5}" 0 12 till_test_headers_md5)

  set(till_make_pch "${CMAKE_BINARY_DIR}/till-test-headers")
  file(CONFIGURE OUTPUT "${till_make_pch}" @ONLY CONTENT [[#!/bin/sh
# Made by the build: compiles the tests' system headers into a precompiled header <output>, and
# writes <output>.sum, what the compile cache takes in its place (see cmake/TillTestHeaders.cmake).
# till-test-headers <output> <header> <compiler> <flags...>
set -e
out="$1"; header="$2"; shift 2
"$@" -x c++-header -Xclang -fno-pch-timestamp -fpch-instantiate-templates \
  -MD -MF "$out.d" -MT "$out" -o "$out.tmp" "$header"
# The flags without the ones naming this clone (the prefix map), the compiler's version and the
# headers as the preprocessor gives them: everything the precompiled header is made of.
{
  for arg in "$@"; do
    case "$arg" in *'@PROJECT_SOURCE_DIR@'*) ;; *) printf '%s\n' "$arg" ;; esac
  done
  "$1" --version
  "$@" -x c++-header -E -P "$header"
} | md5sum > "$out.sum.tmp"
mv "$out.tmp" "$out"
mv "$out.sum.tmp" "$out.sum"
]])
  file(CHMOD "${till_make_pch}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" till_build_type)
  separate_arguments(till_build_flags UNIX_COMMAND
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${till_build_type}} ${CMAKE_CXX20_STANDARD_COMPILE_OPTION}")

  # _till_test_pch(<name> <output variable> <libraries...>): the precompiled header made with
  # the flags, macros and include folders of a test that uses the libraries, as target <name>.
  function(_till_test_pch name out)
    set(file "${CMAKE_BINARY_DIR}/tests/${name}-${till_test_headers_md5}.pch")
    # Never built: it carries the flags for the command below.
    set(flags_source "${CMAKE_BINARY_DIR}/tests/${name}-flags.cpp")
    file(CONFIGURE OUTPUT "${flags_source}" CONTENT "")
    add_library(${name}_flags OBJECT EXCLUDE_FROM_ALL "${flags_source}")
    target_link_libraries(${name}_flags PRIVATE ${ARGN} till_warnings)
    set(defines "$<FILTER:$<TARGET_PROPERTY:${name}_flags,COMPILE_DEFINITIONS>,INCLUDE,.>")
    # Without the compiler's own folders, as on a compile line: naming /usr/include with
    # -isystem would upset the standard library's #include_next.
    set(includes "$<REMOVE_DUPLICATES:$<FILTER:$<TARGET_PROPERTY:${name}_flags,INCLUDE_DIRECTORIES>,EXCLUDE,^/usr(/local)?/include/?$>>")
    add_custom_command(OUTPUT "${file}" "${file}.sum"
      COMMAND "${till_make_pch}" "${file}" "${till_test_headers}" "${TILL_TEST_CXX}" ${till_build_flags}
        "$<$<BOOL:${defines}>:-D$<JOIN:${defines},;-D>>"
        "$<$<BOOL:${includes}>:-isystem;$<JOIN:${includes},;-isystem;>>"
        "$<TARGET_PROPERTY:${name}_flags,COMPILE_OPTIONS>"
      DEPENDS "${till_test_headers}" "${till_make_pch}"
      # A system header the package manager updates makes the precompiled header again.
      DEPFILE "${file}.d"
      COMMENT "Precompiling the tests' system headers (${name})"
      COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(${name} DEPENDS "${file}")
    set(${out} "${file}" PARENT_SCOPE)
  endfunction()
  _till_test_pch(till_test_headers TILL_TEST_PCH_FILE
    GTest::gmock till_soci nlohmann_json::nlohmann_json pugixml::pugixml Threads::Threads)
  _till_test_pch(till_test_qt_headers TILL_TEST_QT_PCH_FILE
    Qt6::Widgets GTest::gmock till_soci nlohmann_json::nlohmann_json pugixml::pugixml Threads::Threads)
  message(STATUS "Till build: the tests' system headers precompiled once (TILL_TEST_PCH)")
endif()

# till_use_test_headers(<folder>): every target with C++ code under the folder loads the
# precompiled header, once it is made. Called once, for tests/, after its targets are made.
function(till_use_test_headers dir)
  if(NOT TILL_TEST_PCH_FILE)
    return()
  endif()
  till_targets_under("${dir}" targets)
  # A target that uses Qt (its macros say so) loads the header with Qt's.
  set(qt "$<IN_LIST:QT_CORE_LIB,$<TARGET_PROPERTY:COMPILE_DEFINITIONS>>")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
        AND NOT target MATCHES "^till_test(_qt)?_headers_flags$")
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:-include-pch>"
        "$<$<COMPILE_LANGUAGE:CXX>:$<IF:${qt},${TILL_TEST_QT_PCH_FILE},${TILL_TEST_PCH_FILE}>>")
      add_dependencies(${target} till_test_headers till_test_qt_headers)
    endif()
  endforeach()
endfunction()
