// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneWindow.h"

#include "AppLog.h"

#include "windows/QtWindowRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

std::unique_ptr<QQuickWindow> SceneWindow::make(QQmlEngine &engine, const QString &path, const QVariantMap &properties,
                                                const char *role)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/") + path));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object) {
        for (const QQmlError &error : component.errors())
            qCCritical(tavikAppLog).noquote() << error.toString();
        return nullptr;
    }
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        qCCritical(tavikAppLog).noquote() << path << "does not describe a window";
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    window->setProperty(QtWindowRegistry::roleProperty, QString::fromLatin1(role));
    object.release();
    return std::unique_ptr<QQuickWindow>(window);
}
