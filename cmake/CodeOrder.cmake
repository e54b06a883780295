# SPDX-License-Identifier: GPL-3.0-or-later
# The application's functions laid out in the order a start, a rest with the main window closed and
# a short use first run them (cmake/code-order.txt, written by scripts/order-code). The code those
# run is then a few neighbouring pages instead of one function on every page of the program, so the
# kernel maps, and the process keeps, far less of it (record 119). The QML files' compiled data
# follows the same file: those a start loads first, together, the others after them (record 133).
# Every function and datum has a section of its own for the linker to place; only lld reads an
# order here (mold 1.10 has no such option), so the application is linked with lld when it is
# installed, and in the compiler's order when not.
option(TAVIK_CODE_ORDER "Lay out tavikly-app's functions in the order of cmake/code-order.txt (needs lld)" ON)
if(TAVIK_CODE_ORDER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" TAVIK_HAVE_LINKER_lld)
    if(TAVIK_HAVE_LINKER_lld)
        add_compile_options(-ffunction-sections -fdata-sections)
    else()
        message(STATUS "tavikly-app keeps the compiler's order of functions: lld is not installed (scripts/install-deps.sh)")
    endif()
endif()

# lld 15 and later also pack the program's relative relocations (DT_RELR, which glibc 2.36 reads
# and lld 15 marks as glibc asks): a table of some 500 KiB that the loader reads at every start
# and the process then keeps mapped becomes one of 5 KiB (record 122). Debian 12's lld is 14; the
# compiler finds a newer one through its -B folder.
if(TAVIK_CODE_ORDER AND TAVIK_HAVE_LINKER_lld)
    find_program(TAVIK_LLD_PACKING ld.lld PATHS /usr/lib/llvm-19/bin /usr/lib/llvm-18/bin /usr/lib/llvm-17/bin
        /usr/lib/llvm-16/bin /usr/lib/llvm-15/bin NO_DEFAULT_PATH DOC "An lld of version 15 or later")
    if(TAVIK_LLD_PACKING)
        cmake_path(GET TAVIK_LLD_PACKING PARENT_PATH tavik_lld_folder)
        # An lld that does not know the option only warns.
        set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld "-B${tavik_lld_folder}/" "LINKER:--fatal-warnings")
        check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" TAVIK_HAVE_PACKED_RELOCATIONS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
    endif()
    if(NOT TAVIK_HAVE_PACKED_RELOCATIONS)
        message(STATUS "tavikly-app keeps its relocations unpacked: lld 15 is not installed (scripts/install-deps.sh)")
    endif()
endif()

#! Links \a target with lld in the order of cmake/code-order.txt; functions it does not name
#! (new since it was written) follow in the compiler's order.
function(tavik_order_code target)
    if(NOT TAVIK_CODE_ORDER OR NOT TAVIK_HAVE_LINKER_lld)
        return()
    endif()
    set(order "${PROJECT_SOURCE_DIR}/cmake/code-order.txt")
    target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${order}"
        "LINKER:--no-warn-symbol-ordering")
    if(TAVIK_HAVE_PACKED_RELOCATIONS)
        target_link_options(${target} PRIVATE "-B${tavik_lld_folder}/" "LINKER:-z,pack-relative-relocs")
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order}")
endfunction()
