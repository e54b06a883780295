// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPageHost.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The notch's calendar page's services: the notch it is on, and whether the refresh
 * that follows arriving on the page has finished.
 *
 * The notch calls pageArrived() once it has settled on the page: the calendar permission is
 * read afresh, and the page has refreshed unless the notch left it meanwhile. Coming to a page
 * or the notch opening starts again from "not refreshed". Main thread only.
 */
class CalendarPageServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The calendar's package makes the calendar page's services.")

    Q_PROPERTY(NotchPageHost *host READ host CONSTANT)
    //! The refresh that follows arriving on the page has finished.
    Q_PROPERTY(bool detailHasRefreshed READ detailHasRefreshed WRITE setDetailHasRefreshed NOTIFY detailHasRefreshedChanged)

public:
    //! The permission the page stands behind: what its registration names and its model reads.
    static constexpr PermissionKind permission = PermissionKind::calendar;

    CalendarPageServices(NotchPageHost *host, QObject *parent);

    [[nodiscard]] NotchPageHost *host() const { return m_host; }
    [[nodiscard]] bool detailHasRefreshed() const { return m_detailHasRefreshed; }
    void setDetailHasRefreshed(bool refreshed);

    //! The notch settled on the page.
    Q_INVOKABLE void pageArrived();

Q_SIGNALS:
    void detailHasRefreshedChanged();

private:
    void startAgain();

    QPointer<NotchPageHost> m_host;
    bool m_detailHasRefreshed = false;
    //! Counts the fresh starts, so an arrival that one superseded writes nothing.
    int m_run = 0;
};
