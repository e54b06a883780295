// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionState.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppServices;

/*!
 * \brief What a page of the pinned notch reads of the notch that hosts it: the page shown, the
 * notch opening, closing or resting, and the permission a page stands behind (recorded, or
 * being asked for), with a way to read one afresh.
 *
 * The notch implements it; a page's model reads it so that it needs nothing of the notch's
 * own types. A permission with no recorded state has not been read since the page came. Main
 * thread only.
 */
class NotchPageHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch is the host of its pages.")

    //! The page the notch shows ("home", "calendar", …).
    Q_PROPERTY(QString currentPageId READ currentPageId NOTIFY currentPageChanged)
    //! The pinned notch is open: its pages show.
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY presentationChanged)

public:
    using QObject::QObject;

    [[nodiscard]] virtual QString currentPageId() const = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    //! The state last read of \a kind while its page showed; none once its page went.
    [[nodiscard]] virtual std::optional<PermissionState> recordedPermission(PermissionKind kind) const = 0;
    //! The notch is reading or asking for \a kind.
    [[nodiscard]] virtual bool isPermissionBeingRequested(PermissionKind kind) const = 0;
    //! Reads \a kind afresh into the recorded states.
    virtual void refreshPermission(PermissionKind kind) = 0;
    //! The application the notch runs in, which a page reaches its services through; null without one.
    [[nodiscard]] virtual AppServices *environment() const = 0;

    //! The host handed to a page's maker (NotchPage::makeViewServices) as its parent's "pageHost", or null.
    [[nodiscard]] static NotchPageHost *of(const QObject *parent)
    {
        return parent ? parent->property("pageHost").value<NotchPageHost *>() : nullptr;
    }

Q_SIGNALS:
    void currentPageChanged();
    //! The notch opened, closed or came to rest.
    void presentationChanged();
    void permissionStatesChanged();
    void permissionsBeingRequestedChanged();
};
