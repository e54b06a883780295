// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowImagePages.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace
{
// What the X server names the memory it shares (its memfds), and how the kernel names System V
// segments.
bool sharedWithTheServer(const char *path)
{
    return std::strncmp(path, "/memfd:xorg", 11) == 0 || std::strncmp(path, "/SYSV", 5) == 0;
}
} // namespace

std::size_t WindowImagePages::back()
{
    std::unique_ptr<FILE, int (*)(FILE *)> maps(std::fopen("/proc/self/maps", "re"), &std::fclose);
    if (!maps)
        return 0;
    std::size_t asked = 0;
    char *line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, maps.get()) > 0) {
        unsigned long from = 0;
        unsigned long to = 0;
        char permissions[5] = {};
        int pathAt = 0;
        // "from-to perms offset dev inode   path"
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &from, &to, permissions, &pathAt) < 3 || pathAt <= 0)
            continue;
        if (std::strcmp(permissions, "rw-s") != 0 || !sharedWithTheServer(line + pathAt))
            continue;
        if (madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0)
            asked += to - from;
    }
    std::free(line);
    return asked;
}

void WindowImagePages::backBeforeFirstFrame(QQuickWindow *window)
{
    auto firstFrame = std::make_shared<bool>(true);
    QObject::connect(window, &QWindow::visibleChanged, window, [firstFrame](bool visible) {
        if (visible)
            *firstFrame = true;
    });
    // Software frames are drawn on this thread: the image is made, or resized to the window,
    // before this, and drawn after. (QQuickWindow::graphicsApi() names what Qt would pick, not
    // the backend the application chose; the window's renderer tells.)
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, firstFrame] {
        if (!*firstFrame)
            return;
        *firstFrame = false;
        const QSGRendererInterface *renderer = window->rendererInterface();
        if (renderer && renderer->graphicsApi() == QSGRendererInterface::Software)
            back();
    });
}
