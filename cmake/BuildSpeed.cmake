# SPDX-License-Identifier: GPL-3.0-or-later
# What keeps a clean build cheap enough for two cores: line tables in place of full debug
# information, a fast linker where one is installed, one precompiled header of the Qt and standard
# headers nearly every source includes, unity builds of the libraries and tests' own code at -O1.
# Each is an option, so a developer can have a full debug build; every source, test and warning
# stays. scripts/build-cost prints what the last build cost.

# Debug information of the RelWithDebInfo build (the Makefile's). "lines" (-g1) keeps function
# names and line tables, so backtraces and profilers still name file and line, and saves about a
# third of the compile time and most of the link time; "full" (-g) adds the variables and types a
# debugger shows, as does the Debug build type.
set(TAVIK_DEBUG_INFO "lines" CACHE STRING "Debug information of RelWithDebInfo builds: full, lines or none")
set_property(CACHE TAVIK_DEBUG_INFO PROPERTY STRINGS full lines none)
if(TAVIK_DEBUG_INFO STREQUAL "full")
    set(tavik_debug_flag "-g")
elseif(TAVIK_DEBUG_INFO STREQUAL "lines")
    set(tavik_debug_flag "-g1")
elseif(TAVIK_DEBUG_INFO STREQUAL "none")
    set(tavik_debug_flag "")
else()
    message(FATAL_ERROR "TAVIK_DEBUG_INFO must be full, lines or none, not \"${TAVIK_DEBUG_INFO}\"")
endif()
foreach(lang IN ITEMS C CXX)
    string(REGEX REPLACE "(^| )-g[0-9]*( |$)" "\\1${tavik_debug_flag}\\2"
        CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
endforeach()

# The linker: mold, else lld, else the compiler's default. Linking the test executables against
# the static packages is most of a build's link time, and mold does it several times faster.
set(TAVIK_LINKER "auto" CACHE STRING "Linker: auto (mold, else lld, else the default), mold, lld or default")
set_property(CACHE TAVIK_LINKER PROPERTY STRINGS auto mold lld default)
include(CheckLinkerFlag)
set(tavik_linkers)
if(TAVIK_LINKER STREQUAL "auto")
    set(tavik_linkers mold lld)
elseif(NOT TAVIK_LINKER STREQUAL "default")
    set(tavik_linkers ${TAVIK_LINKER})
endif()
foreach(linker IN LISTS tavik_linkers)
    check_linker_flag(CXX "-fuse-ld=${linker}" TAVIK_HAVE_LINKER_${linker})
    if(TAVIK_HAVE_LINKER_${linker})
        add_link_options("-fuse-ld=${linker}")
        message(STATUS "Linking with ${linker}")
        break()
    elseif(NOT TAVIK_LINKER STREQUAL "auto")
        message(FATAL_ERROR "TAVIK_LINKER is ${linker}, but the compiler cannot link with it")
    endif()
endforeach()

# One precompiled header for the C++ targets of the project: the standard and Qt headers that
# most sources include. It is built once and reused by every library, test and benchmark (their
# compile flags agree where it matters; GCC falls back to the plain header where they do not, so
# a mismatch costs time, never correctness: -Winvalid-pch says so in the build's output).
# Every target compiles with -pthread, as the GLib-based libraries ask of those that link them, so
# _REENTRANT, which the standard headers read, is alike in the header and in every source.
add_compile_options(-pthread)
option(TAVIK_PRECOMPILED_HEADER "Reuse one precompiled header of the Qt and standard headers" ON)
if(TAVIK_PRECOMPILED_HEADER)
    # GCC takes a precompiled header only where every macro it was made with is defined alike, so
    # it is made with the fewest: Qt Core's alone (QT_CORE_LIB), and the other modules' headers
    # found through their folders rather than by linking them, which would define QT_QUICK_LIB
    # and the like that Platform, for one, lacks.
    add_library(TaviklyPrecompiled OBJECT ${CMAKE_CURRENT_LIST_DIR}/precompiled/Precompiled.cpp)
    target_link_libraries(TaviklyPrecompiled PRIVATE Qt6::Core)
    foreach(module IN ITEMS Gui Qml Quick)
        target_include_directories(TaviklyPrecompiled PRIVATE $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_precompile_headers(TaviklyPrecompiled PRIVATE ${CMAKE_CURRENT_LIST_DIR}/precompiled/Precompiled.h)
endif()
# tavik_precompiled(<targets>…): the targets compile with the shared precompiled header.
function(tavik_precompiled)
    if(TAVIK_PRECOMPILED_HEADER)
        foreach(target IN LISTS ARGN)
            target_precompile_headers(${target} REUSE_FROM TaviklyPrecompiled)
        endforeach()
    endif()
endfunction()

# The tests' own sources compile at -O1: their code drives and checks, and the code they test
# comes optimised from the packages, as the application has it. -O2 there was a fifth of the
# tests' compile time and checks nothing more (-O1 still warns of variables used uninitialised,
# where -Og warns falsely inside Qt's containers).
# A Debug build leaves them as its type has them.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(tavik_test_compile_options "")
else()
    set(tavik_test_compile_options "-O1")
endif()
set(TAVIK_TEST_COMPILE_OPTIONS "${tavik_test_compile_options}" CACHE STRING
    "Compile options of the tests' own sources, after the build type's")

# Unity builds of the libraries: a package's sources compile in batches, so the headers they
# share are read and their templates made once per batch rather than once per file. Helpers of
# one source share a namespace with the batch's others: a clash is a compile error, and the source
# then leaves the batches (SKIP_UNITY_BUILD_INCLUSION beside its package). Tests are one source each.
option(TAVIK_UNITY_BUILD "Compile the libraries' sources in batches" ON)
function(tavik_unity)
    if(TAVIK_UNITY_BUILD)
        set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
    endif()
endfunction()
