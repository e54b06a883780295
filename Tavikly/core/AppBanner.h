// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

/*!
 * \brief The one message strip the main window shows: a message with a tone.
 *
 * A banner may offer one action, which opens a section of the main window, and may last until
 * the user dismisses it rather than clear itself. Identified by its id; equal when every field
 * is equal.
 */
struct AppBanner {
    Q_GADGET
    Q_PROPERTY(QString id READ idString CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString styleName READ styleName CONSTANT)
    Q_PROPERTY(QString actionTitle MEMBER actionTitle CONSTANT)
    Q_PROPERTY(QString actionSection MEMBER actionSection CONSTANT)
    Q_PROPERTY(bool lasting MEMBER lasting CONSTANT)

public:
    enum class Style { success, information, error };

    QUuid id;
    QString message;
    Style style = Style::information;
    //! The action's button title; empty: no action.
    QString actionTitle{};
    //! The main window's section the action opens (an AppSection raw value).
    QString actionSection{};
    //! Stays until dismissed, with a close button, instead of clearing itself.
    bool lasting = false;

    [[nodiscard]] QString idString() const { return id.toString(QUuid::WithoutBraces); }
    //! The style's case name, for views that pick the matching banner look.
    [[nodiscard]] QString styleName() const;

    bool operator==(const AppBanner &) const = default;
};

Q_DECLARE_METATYPE(AppBanner)
