// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace SceneWindow
{
/*!
 * \brief Makes the window that the QML file \a path (under the module's resource folder)
 * describes, with \a properties set as it is created, and gives it the role \a role
 * ("main", "settings" or "panel") by which the application's windows are told apart.
 *
 * The window rests while it is hidden (restWhileHidden()). Returns null, with the QML errors on
 * the application's log, when the file is missing, does not load or does not make a window; the
 * caller then goes on without that window.
 */
std::unique_ptr<QQuickWindow> make(QQmlEngine &engine, const QString &path, const QVariantMap &properties, const char *role);

/*!
 * \brief Makes \a window cost as little as it can while it is hidden, and come back as it was.
 *
 * On hiding, its content is hidden too, so everything that runs only while shown (timers and
 * animations bound to visibility, relative times) stops, and the window releases what its
 * scene graph can give back. On showing, the content shows again and the item that had the
 * focus gets it back; nothing else of the views' state changes.
 */
void restWhileHidden(QQuickWindow *window);
} // namespace SceneWindow
