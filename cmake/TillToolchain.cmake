# The compile cache and the linker, chosen from what the machine has; configure says which
# in one line.

# ccache, with every path hashed relative to the repository root: a clone of the same commit
# in another folder (CI's clean checkout beside a developer's tree) then hits the entries the
# other clone made. Debug info and __FILE__ name paths relative to the root too, so that an
# object taken from the cache does not point into the other clone.
option(TILL_USE_CCACHE "Compile through ccache when the machine has it" ON)
set(TILL_CACHE "none")
if(TILL_USE_CCACHE)
  find_program(CCACHE_PROGRAM ccache)
endif()
if(TILL_USE_CCACHE AND CCACHE_PROGRAM)
  set(TILL_CCACHE_LAUNCHER "${CMAKE_BINARY_DIR}/till-ccache")
  file(CONFIGURE OUTPUT "${TILL_CCACHE_LAUNCHER}" @ONLY CONTENT [[#!/bin/sh
# Made by the build: ccache with paths taken relative to the repository root.
CCACHE_BASEDIR='@PROJECT_SOURCE_DIR@'
CCACHE_NOHASHDIR=1
# A fresh clone or a freshly generated header is seconds old when it is compiled.
CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}include_file_ctime,include_file_mtime"
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
exec '@CCACHE_PROGRAM@' "$@"
]])
  file(CHMOD "${TILL_CCACHE_LAUNCHER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER "${TILL_CCACHE_LAUNCHER}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TILL_CCACHE_LAUNCHER}")
  set(TILL_CACHE "ccache (${CCACHE_PROGRAM}, paths relative to the source root)")
endif()
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")

# Debug information in a .dwo file beside each object instead of inside it: the linker then
# copies only small skeletons, so that an executable is a tenth of its size and links in a
# fraction of the time (a test executable held 230 of its 250 MB in debug sections, and
# touching one library source relinks dozens of them). gdb finds the .dwo files from the
# build folder, where the objects are.
option(TILL_SPLIT_DWARF "Keep debug information out of the linked files (-gsplit-dwarf)" ON)
set(TILL_DEBUG_INFO "in the objects")
if(TILL_SPLIT_DWARF AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-gsplit-dwarf TILL_HAS_SPLIT_DWARF)
  if(TILL_HAS_SPLIT_DWARF)
    add_compile_options(-gsplit-dwarf)
    set(TILL_DEBUG_INFO "split (.dwo beside the objects)")
  endif()
endif()

# The program keeps what a crash report needs: function names and line tables (-g1). Full debug
# information (types and variables) took a third of a cold build of the program's libraries;
# a developer who steps through the program configures with -DTILL_FULL_DEBUG_INFO=ON or
# builds the Debug type.
option(TILL_FULL_DEBUG_INFO "Full debug information in the program's code (RelWithDebInfo)" OFF)
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND NOT TILL_FULL_DEBUG_INFO)
  add_compile_options(-g1)
  string(PREPEND TILL_DEBUG_INFO "line tables only (-g1), ")
endif()

# Compile jobs are limited by memory as well as by cores: a batch of the program's code takes
# up to 2.6 GB to compile (with the collector setting below) and one of the tests' about 1 GB, so
# ninja's default of a job per core and two more could run a machine with many cores and little
# memory out of it.
cmake_host_system_information(RESULT till_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR till_compile_jobs "${till_memory_mb} / 2048")
if(till_compile_jobs LESS 1)
  set(till_compile_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS till_compile=${till_compile_jobs})
set(CMAKE_JOB_POOL_COMPILE till_compile)

# The fastest linker the machine has: mold, then lld, then the compiler's default.
set(TILL_LINKER "default (ld.bfd)" CACHE STRING "The linker the build uses (set by configure)" FORCE)
set(TILL_LINKER_FLAG "")
foreach(candidate mold lld)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${candidate}")
  check_cxx_source_compiles("int main() { return 0; }" TILL_HAS_LINKER_${candidate})
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(TILL_HAS_LINKER_${candidate})
    set(TILL_LINKER_FLAG "-fuse-ld=${candidate}")
    set(TILL_LINKER "${candidate}" CACHE STRING "The linker the build uses (set by configure)" FORCE)
    break()
  endif()
endforeach()
if(TILL_LINKER_FLAG)
  add_link_options(${TILL_LINKER_FLAG})
endif()
# With split debug information GCC still writes its GNU name tables into every object, and the
# linker copies them whole into the executable (140 of the program's 300 MB). mold turns them
# into a gdb index instead: gdb starts as fast, the program is half the size.
if(TILL_LINKER STREQUAL "mold" AND TILL_DEBUG_INFO MATCHES "split")
  add_link_options(-Wl,--gdb-index)
  string(APPEND TILL_DEBUG_INFO ", a gdb index in place of the name tables")
endif()
message(STATUS "Till build: compile cache ${TILL_CACHE}; linker ${TILL_LINKER}; debug info ${TILL_DEBUG_INFO}")

# The tests' own code compiles with clang where the machine has it: at -O0 it compiles a test
# batch in about half GCC's time and memory, and the tests' code is most of a cold build. The
# program, its libraries, the tools and the benchmarks stay with the project's compiler, so
# the tests exercise the libraries as the till ships them (both compilers use the same
# standard library and ABI). TILL_TEST_CXX="" keeps the tests on the project's compiler.
find_program(TILL_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
set(TILL_TEST_CXX "${TILL_CLANGXX}" CACHE STRING
  "The compiler of the tests' own code (empty: the project's compiler)")
set(TILL_TEST_CXX_LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
set(TILL_TESTS_WITH_CLANG OFF)
if(TILL_TEST_CXX AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TILL_TESTS_WITH_CLANG ON)
  # The build runs "<launcher> <project compiler> <arguments>": the launcher drops the
  # project's compiler and runs the tests' one, through the compile cache when there is one.
  set(TILL_TEST_CXX_LAUNCHER "${CMAKE_BINARY_DIR}/till-test-cxx")
  set(till_cache_launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
  file(CONFIGURE OUTPUT "${TILL_TEST_CXX_LAUNCHER}" @ONLY CONTENT [[#!/bin/sh
# Made by the build: compiles the tests' own code with @TILL_TEST_CXX@.
shift
# The tests' batches load a precompiled header (cmake/TillTestHeaders.cmake): the compile cache
# serves them only when it may leave the header's macros and time stamps unchecked, and it
# hashes the checksum written beside the header, which names no clone, instead of the header.
CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
CCACHE_PCH_EXTSUM=1
export CCACHE_SLOPPINESS CCACHE_PCH_EXTSUM
exec @till_cache_launcher@ '@TILL_TEST_CXX@' "$@"
]])
  file(CHMOD "${TILL_TEST_CXX_LAUNCHER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  message(STATUS "Till build: the tests' own code compiled by ${TILL_TEST_CXX} (TILL_TEST_CXX)")
endif()

# GCC collects its own garbage from a heap of 128 MB on, and again whenever the heap has doubled;
# on the large batches of the program's code that was a tenth of the compile. Starting at 1 GB
# and letting the heap grow four times over first takes 7 to 12 % off a batch for a fifth more
# memory (2.1 GB to 2.6 GB on the largest). Only where GCC compiles: not the tests' code when
# clang compiles it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(till_gcc_collector --param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
  if(TILL_TESTS_WITH_CLANG)
    set(till_gcc_compiles "$<NOT:$<STREQUAL:$<TARGET_PROPERTY:CXX_COMPILER_LAUNCHER>,${TILL_TEST_CXX_LAUNCHER}>>")
    foreach(option IN LISTS till_gcc_collector)
      add_compile_options("$<${till_gcc_compiles}:${option}>")
    endforeach()
  else()
    add_compile_options(${till_gcc_collector})
  endif()
endif()
