# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD_DIR=… -DPROBE=<target> -DCONTROL=<target> -DMISSING=<header> -P CheckFaceProbe.cmake
# The control builds; the probe fails, for want of the header MISSING.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${CONTROL}
    RESULT_VARIABLE control_result OUTPUT_VARIABLE control_output ERROR_VARIABLE control_output)
if(NOT control_result EQUAL 0)
    message(FATAL_ERROR "The control ${CONTROL} does not build, so the probe proves nothing:\n${control_output}")
endif()
# The probe's object is removed first, so an earlier run cannot stand in for this one.
file(GLOB_RECURSE stale ${BUILD_DIR}/tests/structure/CMakeFiles/${PROBE}.dir/*.o)
if(stale)
    file(REMOVE ${stale})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE}
    RESULT_VARIABLE probe_result OUTPUT_VARIABLE probe_output ERROR_VARIABLE probe_output)
if(probe_result EQUAL 0)
    message(FATAL_ERROR "${PROBE} compiled: a package reaches ${MISSING}, another package's internals.")
endif()
string(FIND "${probe_output}" "${MISSING}: No such file or directory" found)
if(found EQUAL -1)
    message(FATAL_ERROR "${PROBE} failed, but not for want of ${MISSING}:\n${probe_output}")
endif()
message(STATUS "${PROBE} does not compile: ${MISSING} is not on its include path.")
