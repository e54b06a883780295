// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace SceneWindow
{
/*!
 * \brief Deletes a scene window sending no accessibility update while its items go.
 *
 * Unparented as their window is torn down, items show again for an instant; told of that, Qt
 * 6.4's accessibility bridge reads the menu bar's items half destroyed and the process crashes
 * (once any widget menu has shown). Assistive technologies have been told of the window's own
 * hiding; each of its items going tells them nothing more.
 */
struct WindowDeleter {
    void operator()(QQuickWindow *window) const;
};
//! A scene window, held by its scene.
using Window = std::unique_ptr<QQuickWindow, WindowDeleter>;

/*!
 * \brief Makes the window that the QML file \a path (under the module's resource folder)
 * describes, with \a properties set as it is created, and gives it the role \a role
 * ("main", "settings" or "panel") by which the application's windows are told apart.
 *
 * The window rests while it is hidden (restWhileHidden()). Returns null, with the QML errors on
 * the application's log, when the file is missing, does not load or does not make a window; the
 * caller then goes on without that window.
 */
Window make(QQmlEngine &engine, const QString &path, const QVariantMap &properties, const char *role);

//! The address of the QML file \a path under the module's resource folder.
[[nodiscard]] QUrl fileUrl(const QString &path);

/*!
 * \brief Makes \a window cost as little as it can while it is hidden, and come back as it was.
 *
 * On hiding, its content is hidden too, so everything that runs only while shown (timers and
 * animations bound to visibility, relative times) stops, and the window releases what its
 * scene graph can give back. On showing, the content shows again and the item that had the
 * focus gets it back; nothing else of the views' state changes.
 */
void restWhileHidden(QQuickWindow *window);

//! How long a closed scene window is kept: opened again within it, it comes back as it was.
inline constexpr std::chrono::seconds keptWhileClosed{10};

/*!
 * \brief Lets go of the window a scene holds once it has stayed hidden for keptWhileClosed, and
 * gives back what its views held (the engine's garbage, unused components, the heap's free
 * memory); the scene then makes it anew when it opens again.
 *
 * The scene declares it after the holder, so it goes first: a window destroyed with its scene
 * starts nothing.
 */
class ClosedRelease
{
public:
    ClosedRelease(Window &holder, Scheduler &scheduler, QQmlEngine &engine);
    ~ClosedRelease();
    ClosedRelease(const ClosedRelease &) = delete;
    ClosedRelease &operator=(const ClosedRelease &) = delete;

    //! Follows the window held now; the scene calls it once it has made one.
    void watch();

private:
    void release();

    Window &m_holder;
    Scheduler &m_scheduler;
    QQmlEngine &m_engine;
    QMetaObject::Connection m_connection;
    Scheduler::Handle m_pending;
};
} // namespace SceneWindow
