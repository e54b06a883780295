// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct ClipboardItem;

/*!
 * \brief The fields QML shows of one clipboard item: the page's selected item.
 *
 * `title` is the preview or, when it is blank, the kind's title; `systemImage` the kind's symbol
 * name; "sourceBundleIdentifier" is empty when none. A default value has an empty id: no item.
 */
class ClipboardItemFields
{
    Q_GADGET
    QML_VALUE_TYPE(clipboardItemFields)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString kindTitle MEMBER kindTitle)
    Q_PROPERTY(QString systemImage MEMBER systemImage)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString preview MEMBER preview)
    Q_PROPERTY(QString sourceBundleIdentifier MEMBER sourceBundleIdentifier)
    Q_PROPERTY(bool isPinned MEMBER isPinned)
    Q_PROPERTY(bool hasImageData MEMBER hasImageData)

public:
    //! The fields of \a item; its id as UUID text without braces.
    [[nodiscard]] static ClipboardItemFields of(const ClipboardItem &item);

    QString id;
    QDateTime createdAt;
    QString kind;
    QString kindTitle;
    QString systemImage;
    QString title;
    QString preview;
    QString sourceBundleIdentifier;
    bool isPinned = false;
    bool hasImageData = false;

    bool operator==(const ClipboardItemFields &) const = default;
};
