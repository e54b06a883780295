// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActionInfo.h"

#include "WindowAction.h"

#include <QQmlEngine>

// Lets QML look up a window action's title and symbol: each lookup converts the raw value to a
// WindowAction and passes it to the free function of the same name, and create() supplies the
// singleton object.
QString WindowActionInfo::title(const QString &action)
{
    const auto known = fromRawValue<WindowAction>(action);
    // The leading :: is needed, since a plain title here would find the member function that takes
    // a string.
    return known ? ::title(*known) : QString();
}

QString WindowActionInfo::systemImage(const QString &action)
{
    const auto known = fromRawValue<WindowAction>(action);
    return known ? ::systemImage(*known) : QString();
}

WindowActionInfo *WindowActionInfo::create(QQmlEngine *, QJSEngine *)
{
    auto *info = new WindowActionInfo;
    // Leaves deletion of the object to the QML engine.
    QQmlEngine::setObjectOwnership(info, QQmlEngine::JavaScriptOwnership);
    return info;
}
