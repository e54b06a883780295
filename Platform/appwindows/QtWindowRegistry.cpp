// SPDX-License-Identifier: GPL-3.0-or-later
#include "appwindows/QtWindowRegistry.h"

#include <QGuiApplication>
#include <QThread>
#include <QWindow>

namespace
{
bool isPanelWindow(const QWindow *window)
{
    if (window->property(QtWindowRegistry::roleProperty).toString() == QLatin1String("panel"))
        return true;
    switch (window->type()) {
    case Qt::Popup:
    case Qt::Tool:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Drawer:
        return true;
    default:
        return false;
    }
}

bool canWindowBecomeMain(const QWindow *window)
{
    if (isPanelWindow(window))
        return false;
    const Qt::WindowType type = window->type();
    const Qt::WindowFlags flags = window->flags();
    return (type == Qt::Window || type == Qt::Dialog) && !flags.testFlag(Qt::FramelessWindowHint)
        && !flags.testFlag(Qt::WindowDoesNotAcceptFocus);
}

class QtAppWindow final : public AppWindow
{
public:
    QtAppWindow(QWindow *window, std::shared_ptr<QtWindowRegistry::Shared> shared)
        : m_window(window)
        , m_shared(std::move(shared))
    {
    }

    QString title() const override { return m_window ? m_window->title() : QString(); }
    bool isPanel() const override { return m_window && isPanelWindow(m_window); }
    bool canBecomeMain() const override { return m_window && canWindowBecomeMain(m_window); }
    bool isKeyWindow() const override { return m_window && QGuiApplication::focusWindow() == m_window; }
    bool isMainWindow() const override { return m_window && m_shared->mainWindow == m_window && m_window->isVisible(); }

    void close() override
    {
        if (m_window)
            m_window->close();
    }

    void makeKeyAndOrderFront() override
    {
        if (!m_window)
            return;
        QtWindowRegistry::front(m_window);
        if (canWindowBecomeMain(m_window))
            m_shared->mainWindow = m_window;
    }

private:
    QPointer<QWindow> m_window;
    std::shared_ptr<QtWindowRegistry::Shared> m_shared;
};
} // namespace

QtWindowRegistry::QtWindowRegistry(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::focusWindowChanged, this, &QtWindowRegistry::focusWindowChanged);
        focusWindowChanged(QGuiApplication::focusWindow());
    }
}

QtWindowRegistry::~QtWindowRegistry() = default;

void QtWindowRegistry::focusWindowChanged(QWindow *window)
{
    if (window && canWindowBecomeMain(window))
        m_shared->mainWindow = window;
}

bool QtWindowRegistry::isApplicationThread() const
{
    const QCoreApplication *application = QCoreApplication::instance();
    return qobject_cast<const QGuiApplication *>(application) && QThread::currentThread() == application->thread();
}

AppWindowPtr QtWindowRegistry::handle(QWindow *window) const
{
    // A window made at the address of one that is gone gets a handle of its own.
    Entry &entry = m_handles[window];
    if (!entry.handle || entry.window.isNull()) {
        entry.window = window;
        entry.handle = std::make_shared<QtAppWindow>(window, m_shared);
    }
    return entry.handle;
}

QList<AppWindowPtr> QtWindowRegistry::windows() const
{
    if (!isApplicationThread())
        return {};
    const QWindowList current = QGuiApplication::topLevelWindows();
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        if (it->window.isNull() || !current.contains(it.key()))
            it = m_handles.erase(it);
        else
            ++it;
    }
    QList<AppWindowPtr> result;
    result.reserve(current.size());
    for (QWindow *window : current)
        result.append(handle(window));
    return result;
}

void QtWindowRegistry::front(QWindow *window)
{
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

void QtWindowRegistry::activateApplication()
{
    if (!isApplicationThread() || QGuiApplication::focusWindow())
        return;
    QWindow *target = m_shared->mainWindow && m_shared->mainWindow->isVisible() ? m_shared->mainWindow.data() : nullptr;
    if (!target) {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && canWindowBecomeMain(window)) {
                target = window;
                break;
            }
        }
    }
    if (!target)
        return;
    target->raise();
    target->requestActivate();
}

#include "moc_QtWindowRegistry.cpp"
