// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

/*!
 * \brief The one message strip the main window shows: a message with a tone.
 *
 * Identified by its id; equal when id, message and style are all equal.
 */
struct AppBanner {
    Q_GADGET
    Q_PROPERTY(QString id READ idString CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString styleName READ styleName CONSTANT)

public:
    enum class Style { success, information, error };

    QUuid id;
    QString message;
    Style style = Style::information;

    [[nodiscard]] QString idString() const { return id.toString(QUuid::WithoutBraces); }
    //! The style's case name, for views that pick the matching banner look.
    [[nodiscard]] QString styleName() const;

    bool operator==(const AppBanner &) const = default;
};

Q_DECLARE_METATYPE(AppBanner)
