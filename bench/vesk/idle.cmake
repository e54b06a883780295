# SPDX-License-Identifier: GPL-3.0-or-later
# tavik-vesk-idle-bench: the notch surface at rest (CPU against an idle xterm, frames, timers) and
# its feedback light running (frames per second, how soon frames stop once it is cleared). It
# plays the panel with the test support's recording panel and needs an X session (run it inside
# scripts/test-session).
if(BUILD_TESTING)
    tavik_add_bench(tavik-vesk-idle-bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/VeskIdleBench.cpp
        LIBRARIES VeskSurface VeskSurfaceplugin TestSupport Qt6::Test)
endif()
