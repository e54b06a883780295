// SPDX-License-Identifier: GPL-3.0-or-later
#include "TranslocationCheck.h"

#include <QCoreApplication>

TranslocationCheck::TranslocationCheck(QString bundlePath, QObject *parent)
    : QObject(parent)
    , m_bundlePath(std::move(bundlePath))
{
}

bool TranslocationCheck::isTranslocated(const QString &bundlePath)
{
    return bundlePath.contains(QLatin1String("AppTranslocation"), Qt::CaseInsensitive);
}

TranslocationCheck *TranslocationCheck::create(QQmlEngine *, QJSEngine *)
{
    return new TranslocationCheck(QCoreApplication::applicationDirPath());
}

#include "moc_TranslocationCheck.cpp"
