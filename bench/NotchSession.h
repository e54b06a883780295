// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NewUserSettings.h"
#include "PrivateXdgFolders.h"
#include "ProcessTree.h"
#include "X11Fixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

//! What the benchmarks that start Tavikly to watch its notch share.
namespace NotchSession
{
inline const QString shellTitle = QStringLiteral("tavik-notch-shell");

//! Sets the renderer \a name ("software" or "opengl") in \a environment, the same way for every subject.
inline void applyRenderer(QProcessEnvironment &environment, const QString &name)
{
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
    if (name == u"software")
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else
        environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
}

/*!
 * One started program in folders of its own, on the renderer given, stopped and resumed with its
 * descendants, ended with the helpers it started when it goes. Tavikly starts with its settings as
 * a new user leaves setup; when they cannot be written it does not start.
 */
class Subject
{
public:
    Subject(const QString &program, const QStringList &arguments, const QString &renderer, bool asTavikly)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        PrivateXdgFolders::use(m_home, &environment);
        applyRenderer(environment, renderer);
        if (asTavikly && !writeNewUserSettings(environment)) {
            std::fprintf(stderr, "cannot write Tavikly's settings\n");
            return;
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
    }

    ~Subject()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        const QSet<ProcessKey> helpers = descendantsOf(m_process.processId());
        resume();
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        for (const ProcessKey &helper : helpers) {
            if (keyOf(helper.pid) == std::optional(helper))
                ::kill(pid_t(helper.pid), SIGTERM);
        }
    }

    Subject(const Subject &) = delete;
    Subject &operator=(const Subject &) = delete;

    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }

    void pause() { signalTree(SIGSTOP); }
    void resume() { signalTree(SIGCONT); }

private:
    void signalTree(int signal)
    {
        if (!isRunning())
            return;
        ::kill(pid_t(pid()), signal);
        for (const ProcessKey &descendant : descendantsOf(pid()))
            ::kill(pid_t(descendant.pid), signal);
    }

    QTemporaryDir m_home;
    QProcess m_process;
};

/*!
 * Waits for the started application's notch panel and main window, then closes the main window
 * as a user leaves it once it has started, so that nothing else it draws is counted. The panel,
 * or nothing with \a failure set to what went wrong.
 */
inline std::optional<xcb_window_t> panelWithMainWindowClosed(X11Fixture &x11, std::chrono::milliseconds deadline, const char **failure)
{
    xcb_window_t panel = XCB_WINDOW_NONE;
    xcb_window_t main = XCB_WINDOW_NONE;
    if (!X11Fixture::waitFor([&] { return (panel = x11.findWindowByTitle(shellTitle)) != XCB_WINDOW_NONE; }, deadline)) {
        *failure = "Tavikly showed no notch";
        return std::nullopt;
    }
    if (!X11Fixture::waitFor([&] { return (main = x11.findWindowByTitle(QStringLiteral("Tavikly"))) != XCB_WINDOW_NONE; }, deadline)) {
        *failure = "Tavikly showed no main window";
        return std::nullopt;
    }
    x11.sendToRoot(main, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
    if (!X11Fixture::waitFor([&] { return !x11.isViewable(main); })) {
        *failure = "Tavikly's main window did not close";
        return std::nullopt;
    }
    return panel;
}

//! The one rectangle of \a window's input shape in the window's coordinates, or an empty one.
inline QRect inputShape(const X11Fixture &x11, xcb_window_t window)
{
    const QList<QRect> rects = x11.shape(window, X11Fixture::ShapeKind::input);
    return rects.size() == 1 ? rects.constFirst() : QRect();
}
} // namespace NotchSession
