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
 * being asked for), with a way to read one afresh; and when a page's own work (a camera, a
 * refresh) may start and must end.
 *
 * The notch implements it and publishes it in `PackageServices`; a page's model reads it so that
 * it needs nothing of the notch's own types, and a page's services start and end their work on
 * its signals. A permission with no recorded state has not been read since the page came. Main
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

    //! The name of the notch's first page, which every other page falls back to.
    [[nodiscard]] static QString homePageId() { return QStringLiteral("home"); }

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

Q_SIGNALS:
    void currentPageChanged();
    //! The notch opened, closed or came to rest.
    void presentationChanged();
    void permissionStatesChanged();
    void permissionsBeingRequestedChanged();
    //! \a kind was read as \a state and recorded: every reading, the same state again included.
    void permissionRecorded(PermissionKind kind, PermissionState state);
    //! \a kind was read afresh, or answered, and found granted.
    void permissionGranted(PermissionKind kind);
    //! The notch, settled on page \a id, found the permission it stands behind granted: its work may start.
    void pageGranted(const QString &id);
    //! The notch left page \a id for another, or closed while on it: its work ends.
    void pageLeft(const QString &id);
    //! The notch closed or came to rest: the work of every page ends.
    void pagesReset();
};
