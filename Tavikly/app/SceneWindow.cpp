// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneWindow.h"

#include "AppLog.h"

#include "windows/QtWindowRegistry.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

std::unique_ptr<QQuickWindow> SceneWindow::make(QQmlEngine &engine, const QString &path, const QVariantMap &properties,
                                                const char *role)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/") + path));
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
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    window->setProperty(QtWindowRegistry::roleProperty, QString::fromLatin1(role));
    object.release();
    restWhileHidden(window);
    return std::unique_ptr<QQuickWindow>(window);
}

void SceneWindow::restWhileHidden(QQuickWindow *window)
{
    auto focus = std::make_shared<QPointer<QQuickItem>>();
    // A window being destroyed hides too, after its content is gone.
    const QPointer<QQuickItem> content = window->contentItem();
    QObject::connect(window, &QWindow::visibleChanged, window, [window, content, focus](bool visible) {
        if (!content)
            return;
        if (visible) {
            content->setVisible(true);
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
