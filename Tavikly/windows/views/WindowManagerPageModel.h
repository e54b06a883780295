// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionState.h"
#include "RecordListModel.h"
#include "WindowAction.h"
#include "WindowServicesModel.h"
#include "WindowViewServices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief One tile of the window manager page: the action, its title, its shortcut text as caption
 * and whether that shortcut is in conflict. `windowAction` is the action's raw value (a tile's
 * own `action` is what a click does).
 */
struct WindowManagerTile {
    Q_GADGET
    Q_PROPERTY(QString windowAction READ actionName CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)
    Q_PROPERTY(bool isConflicted MEMBER isConflicted CONSTANT)

public:
    WindowAction action = WindowAction::maximize;
    QString caption;
    bool isConflicted = false;

    [[nodiscard]] QString actionName() const { return rawValue(action); }
    [[nodiscard]] QString titleText() const { return title(action); }

    bool operator==(const WindowManagerTile &) const = default;
};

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
    //! WindowManagerTile roles, rebuilt whenever tilesChanged is emitted.
    Q_PROPERTY(QAbstractItemModel *tiles READ tiles CONSTANT)
    //! Every chord the page changes: the actions' and their alternates', for "Reset to Default".
    Q_PROPERTY(QStringList shortcutIdentifiers READ shortcutIdentifiers CONSTANT)
    //! The actions with a second chord: {identifier, title} of each alternate, in the actions' order.
    Q_PROPERTY(QVariantList alternates READ alternates CONSTANT)

public:
    using Tile = WindowManagerTile;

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
    [[nodiscard]] RecordListModel<Tile> *tiles() { return &m_tiles; }
    [[nodiscard]] static QStringList shortcutIdentifiers();
    [[nodiscard]] static QVariantList alternates();

    //! Reads the state; the page calls it when it is shown, and "Check Again" calls it.
    Q_INVOKABLE void refreshPermission();
    //! "Request Permission".
    Q_INVOKABLE void requestPermission();
    //! "Open Permissions": opens the help; the state is not read again.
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
    RecordListModel<Tile> m_tiles{this};
};
