# SPDX-License-Identifier: GPL-3.0-or-later
# The application's functions laid out in the order a start, a rest with the main window closed and
# a short use first run them (cmake/code-order.txt, written by scripts/order-code). The code those
# run is then a few neighbouring pages instead of one function on every page of the program, so the
# kernel maps, and the process keeps, far less of it (record 119). Every function has a section of
# its own for the linker to place; only lld reads an order here (mold 1.10 has no such option), so
# the application is linked with lld when it is installed, and in the compiler's order when not.
option(TAVIK_CODE_ORDER "Lay out tavikly-app's functions in the order of cmake/code-order.txt (needs lld)" ON)
if(TAVIK_CODE_ORDER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" TAVIK_HAVE_LINKER_lld)
    if(TAVIK_HAVE_LINKER_lld)
        add_compile_options(-ffunction-sections)
    else()
        message(STATUS "tavikly-app keeps the compiler's order of functions: lld is not installed (scripts/install-deps.sh)")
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
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order}")
endfunction()
