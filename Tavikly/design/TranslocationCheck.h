// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

/*!
 * \brief Whether the application runs from a randomised, read-only copy, so that permission
 * grants would not stick: its path contains "AppTranslocation" in any letter case.
 *
 * Views show the translocation warning while `applies` is true. QML reaches the check for the
 * running executable as the singleton "TranslocationCheck"; tests make one over any path.
 */
class TranslocationCheck : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool applies READ applies CONSTANT)
    Q_PROPERTY(QString bundlePath READ bundlePath CONSTANT)

public:
    explicit TranslocationCheck(QString bundlePath, QObject *parent = nullptr);

    [[nodiscard]] static bool isTranslocated(const QString &bundlePath);
    [[nodiscard]] bool applies() const { return isTranslocated(m_bundlePath); }
    [[nodiscard]] QString bundlePath() const { return m_bundlePath; }

    //! The check over the running executable's folder.
    static TranslocationCheck *create(QQmlEngine *, QJSEngine *);

private:
    QString m_bundlePath;
};
