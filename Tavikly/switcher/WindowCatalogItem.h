// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowIdentity.h"
#include "geometry/Rect.h"

#include <QImage>
#include <QString>

#include <optional>

/*!
 * \brief One window as the switcher's catalogue lists it; identified by id(), never compared
 * or stored as a whole.
 */
struct WindowCatalogItem {
    WindowIdentity identity;
    //! Display name of the owning application.
    QString applicationName;
    QString bundleIdentifier;
    //! The title as shown.
    QString title;
    //! In screen points.
    Rect frame;
    //! The display that shows the window.
    quint32 displayID = 0;
    bool isMinimized = false;
    //! Its application is hidden.
    bool isHidden = false;
    bool isFullScreen = false;
    std::optional<QImage> icon;
    //! A still picture of the window, when one was captured.
    std::optional<QImage> thumbnail;

    /*!
     * \brief The key by which the switcher keeps its selection and the catalogue its recency:
     * process id, window number, bundle identifier and title of the identity, joined by
     * hyphens as they are (no escaping), so a new title gives a new key.
     */
    [[nodiscard]] QString id() const
    {
        return QString::number(identity.processIdentifier) + u'-' + QString::number(identity.windowNumber) + u'-'
            + identity.bundleIdentifier + u'-' + identity.title;
    }
};
