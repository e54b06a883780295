// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief What QML needs of a clipboard kind, by raw value ("text", "image", …): its title and
 * symbol, and the title an item is labelled by.
 */
class ClipboardKinds : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    //! The kind's title; empty for a text that is no kind.
    Q_INVOKABLE static QString title(const QString &kind);
    //! The kind's symbol name; empty for a text that is no kind.
    Q_INVOKABLE static QString systemImage(const QString &kind);
    //! \a preview as it stands when it holds more than white space, else the kind's title.
    Q_INVOKABLE static QString itemTitle(const QString &preview, const QString &kind);
    //! Whether \a bytes (a list model's image data) holds anything.
    Q_INVOKABLE static bool hasBytes(const QByteArray &bytes) { return !bytes.isEmpty(); }
};
