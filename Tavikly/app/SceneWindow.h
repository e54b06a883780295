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
 * Returns null, logging the QML errors, when the file does not make a window.
 */
std::unique_ptr<QQuickWindow> make(QQmlEngine &engine, const QString &path, const QVariantMap &properties, const char *role);
} // namespace SceneWindow
