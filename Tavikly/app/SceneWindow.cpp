// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneWindow.h"

#include "AppLog.h"
#include "ViewMemory.h"
#include "WindowImagePages.h"

#include "appwindows/QtWindowRegistry.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

SceneWindow::Window SceneWindow::make(QQmlEngine &engine, const QString &path, const QVariantMap &properties,
                                                const char *role)
{
    // Without the Asynchronous mode a qrc file is loaded before the constructor returns, so one
    // isReady() check settles it.
    QQmlComponent component(&engine, fileUrl(path));
    const auto fail = [&](const char *what) {
        qCCritical(tavikAppLog).noquote() << path << what;
        for (const QQmlError &error : component.errors())
            qCCritical(tavikAppLog).noquote() << error.toString();
        return nullptr;
    };
    // Qt 6.4 crashes when asked to create from a component that did not load.
    if (!component.isReady())
        return fail("could not be loaded");
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object)
        return fail("could not be made");
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        qCCritical(tavikAppLog).noquote() << path << "does not describe a window";
        return nullptr;
    }
    // Tells the engine's garbage collector never to delete the window: the returned Window is its
    // one owner.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    window->setProperty(QtWindowRegistry::roleProperty, QString::fromLatin1(role));
    object.release();
    restWhileHidden(window);
    WindowImagePages::backBeforeFirstFrame(window);
    return Window(window);
}

QUrl SceneWindow::fileUrl(const QString &path)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/") + path);
}

void SceneWindow::restWhileHidden(QQuickWindow *window)
{
    // Shared by successive calls of the handler: filled on hide, emptied on show. The QPointer
    // turns null if the item is destroyed in between.
    auto focus = std::make_shared<QPointer<QQuickItem>>();
    // A window being destroyed hides too, after its content is gone.
    const QPointer<QQuickItem> content = window->contentItem();
    QObject::connect(window, &QWindow::visibleChanged, window, [window, content, focus](bool visible) {
        if (!content)
            return;
        if (visible) {
            content->setVisible(true);
            // Only once the content is visible again, and not when the item already has the focus.
            if (*focus && !(*focus)->hasActiveFocus())
                (*focus)->forceActiveFocus();
            focus->clear();
            return;
        }
        *focus = window->activeFocusItem();
        // Every item's visibility follows: whatever runs only while shown stops.
        content->setVisible(false);
        window->releaseResources();
    });
}

void SceneWindow::WindowDeleter::operator()(QQuickWindow *window) const
{
    // The handler is process-wide: updates raised while the window's items are half destroyed go
    // to an empty one, and the former is put back afterwards.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    delete window;
    QAccessible::installUpdateHandler(previous);
}

SceneWindow::ClosedRelease::ClosedRelease(Window &holder, Scheduler &scheduler, QQmlEngine &engine)
    : m_holder(holder)
    , m_scheduler(scheduler)
    , m_engine(engine)
{
}

// Both the connection and the pending call capture this, so neither may outlive it.
SceneWindow::ClosedRelease::~ClosedRelease()
{
    QObject::disconnect(m_connection);
    m_pending.cancel();
}

// To be called again for each new window put in the holder, since the connection belongs to one
// window. An empty holder only drops the old watch.
void SceneWindow::ClosedRelease::watch()
{
    QObject::disconnect(m_connection);
    m_pending.cancel();
    if (!m_holder)
        return;
    m_connection = QObject::connect(m_holder.get(), &QWindow::visibleChanged, m_holder.get(), [this](bool visible) {
        // Every change cancels the countdown, so a window shown again within keptWhileClosed is
        // kept.
        m_pending.cancel();
        if (!visible)
            m_pending = m_scheduler.after(keptWhileClosed, [this] { release(); });
    });
}

void SceneWindow::ClosedRelease::release()
{
    if (!m_holder || m_holder->isVisible())
        return;
    // Cut first, so that nothing signalled during destruction schedules another release; reset()
    // then empties the caller's own holder.
    QObject::disconnect(m_connection);
    m_holder.reset();
    // What the views held goes back to the engine, and what the engine frees to the system.
    m_engine.collectGarbage();
    // Drops only files nothing refers to any more, hence after the window's deletion and the
    // collection.
    m_engine.trimComponentCache();
    ViewMemory::giveBack();
}
