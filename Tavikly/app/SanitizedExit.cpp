// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the sanitized build's application only. Tests stop the application with SIGTERM,
// whose default action ends the process before the leak check that runs at exit; here SIGTERM
// ends the event loop instead, so the application leaves through main() and is checked.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
int wakeFds[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 0;
    // Nothing to do when the pipe is full: a quit is on its way already.
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
}

void quitOnTerminate()
{
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char byte = 0;
        while (::read(wakeFds[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(quitOnTerminate)
