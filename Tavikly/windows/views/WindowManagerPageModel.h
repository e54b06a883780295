// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionState.h"
#include "WindowAction.h"

#include <QList>
#include "WindowServicesModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>


/*!
 * \brief What the window manager page shows and does: the Accessibility status, one tile per
 * window action with its shortcut, and the permission buttons.
 *
 * Only a granted Accessibility state counts as allowed; until the first read finishes the
 * state is notRequested. Every read or request writes its answer when it arrives, so the last
 * to finish wins. The tiles follow the shortcuts and their conflicts as they change.
 */
class WindowManagerPageModel : public WindowServicesModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString permissionState READ permissionStateName NOTIFY permissionStateChanged)
    Q_PROPERTY(bool isAccessibilityReady READ isAccessibilityReady NOTIFY permissionStateChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY permissionStateChanged)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY permissionStateChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)

public:
    struct Tile {
        WindowAction action;
        QString caption;
        bool isConflicted = false;
    };

    explicit WindowManagerPageModel(QObject *parent = nullptr);


    [[nodiscard]] PermissionState permissionState() const { return m_permissionState; }
    [[nodiscard]] QString permissionStateName() const { return rawValue(m_permissionState); }
    [[nodiscard]] bool isAccessibilityReady() const { return m_permissionState == PermissionState::granted; }
    [[nodiscard]] QString statusTitle() const;
    [[nodiscard]] QString statusTone() const;

    //! The shortcut text: the stored chord (with the alternate where there is one) or "No shortcut assigned".
    [[nodiscard]] QString shortcutText(WindowAction action) const;
    //! One tile per action, in the actions' order.
    [[nodiscard]] QList<Tile> tileValues() const;
    [[nodiscard]] QVariantList tiles() const;

    //! Reads the state; the page calls it when it is shown, and "Check Again" calls it.
    Q_INVOKABLE void refreshPermission();
    //! "Request Permission".
    Q_INVOKABLE void requestPermission();
    //! "Open System Settings": opens the help; the state is not read again.
    Q_INVOKABLE void openSystemSettings();
    //! A click on a tile; tiles are disabled, and this does nothing, without Accessibility.
    Q_INVOKABLE void perform(const QString &action);

Q_SIGNALS:
    void permissionStateChanged();
    void tilesChanged();

protected:
    QList<QMetaObject::Connection> watch(WindowViewServices &services) override;
    void servicesReplaced() override;

private:
    void setPermissionState(PermissionState state);

    PermissionState m_permissionState = PermissionState::notRequested;
};
