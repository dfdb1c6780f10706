include(TillTestGroups)

# till_targets_under(<folder> <out>): the targets made in the folder and in the folders below it.
function(till_targets_under dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    till_targets_under("${subdir}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Warnings for our own code. Third-party headers are included as SYSTEM.
add_library(till_warnings INTERFACE)
target_compile_options(till_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
  -Wimplicit-fallthrough -Wsuggest-override)
if(TILL_WERROR)
  target_compile_options(till_warnings INTERFACE -Werror)
endif()

# The levels of src/, lowest first. A library may depend only on libraries of
# lower levels; an upward dependency stops configuration.
set(TILL_LEVELS core platform config model paramdocs services localdb params calc ui
  sale checkout devices sync cards reports settings shell)

function(_till_level name out)
  list(FIND TILL_LEVELS ${name} idx)
  if(idx EQUAL -1)
    message(FATAL_ERROR "unknown library level '${name}'")
  endif()
  # The screen folders share one level: they must not use each other.
  set(screens sale checkout devices sync cards reports settings)
  if(name IN_LIST screens)
    list(FIND TILL_LEVELS sale idx)
  endif()
  set(${out} ${idx} PARENT_SCOPE)
endfunction()

# till_add_library(<folder> DEPENDS <folders...> SOURCES <files...> LIBS <third-party...>)
# creates till_<folder> with alias till::<folder>, rooted includes ("core/Gbk.h").
function(till_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES;LIBS" ${ARGN})
  _till_level(${name} mine)
  foreach(dep IN LISTS ARG_DEPENDS)
    _till_level(${dep} theirs)
    if(NOT theirs LESS mine)
      message(FATAL_ERROR "src/${name} may not depend on src/${dep}: it is not a lower level")
    endif()
  endforeach()
  add_library(till_${name} STATIC ${ARG_SOURCES})
  add_library(till::${name} ALIAS till_${name})
  target_include_directories(till_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(deps)
  foreach(dep IN LISTS ARG_DEPENDS)
    list(APPEND deps till_${dep})
  endforeach()
  target_link_libraries(till_${name} PUBLIC ${deps} ${ARG_LIBS} PRIVATE till_warnings)
endfunction()

# till_add_test(<folder> SOURCES <files...> LIBS <libs...> LABELS <labels...>)
# one GoogleTest binary per test folder; its cases discovered when ctest starts, for ctest -j.
function(till_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} till_test_support GTest::gmock_main
    till_warnings)
  # The database fixture starts from the template the build makes beside the program.
  if(ARG_SOURCES MATCHES "LocalDbFixture\\.cpp")
    add_dependencies(test_${name} FrontTillTemplate)
  endif()
  target_compile_definitions(test_${name} PRIVATE
    TEST_DATA_DIR="tests/data/${name}") # under the repository root: testsupport::InSource
  # Cases are listed when ctest starts, not by running every binary at build time, and run a
  # few of one suite to a process (cmake/TillTestGroups.cmake).
  till_test_groups(test_${name}
    LABELS ${ARG_LABELS} TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# till_test_paths(<target> [BUILD <NAME> <path>...] [SOURCE <NAME> <path>...])
# defines each NAME for the target as its path relative to the build folder (BUILD; the path
# may be a generator expression such as $<TARGET_FILE:FrontTill>) or to the repository root
# (SOURCE). Tests turn them into full paths with testsupport::InBuild and InSource: a full
# path on a compile line would differ in every clone and keep the compile cache from serving
# another clone of the same commit.
function(till_test_paths target)
  set(mode "")
  set(name "")
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "BUILD" OR arg STREQUAL "SOURCE")
      set(mode ${arg})
    elseif(NOT name)
      set(name ${arg})
    elseif(mode STREQUAL "BUILD")
      target_compile_definitions(${target} PRIVATE
        "${name}=\"$<PATH:RELATIVE_PATH,${arg},${PROJECT_BINARY_DIR}>\"")
      set(name "")
    elseif(mode STREQUAL "SOURCE")
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${arg}")
      target_compile_definitions(${target} PRIVATE "${name}=\"${relative}\"")
      set(name "")
    else()
      message(FATAL_ERROR "till_test_paths: BUILD or SOURCE must come before ${arg}")
    endif()
  endforeach()
  if(name)
    message(FATAL_ERROR "till_test_paths: ${name} has no path")
  endif()
endfunction()
