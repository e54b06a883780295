// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionState.h"
#include "RecordListModel.h"
#include "SwipeDirection.h"
#include "WindowAction.h"
#include "WindowGestureService.h"
#include "WindowServicesModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

//! One modifier tile of the card: the preset (raw value), its title, symbol and caption, and
//! whether it is the one selected.
struct GestureModifierTile {
    Q_GADGET
    Q_PROPERTY(QString preset READ presetName CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString systemImage READ systemImageName CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)
    Q_PROPERTY(bool isSelected MEMBER isSelected CONSTANT)

public:
    GestureModifierPreset preset = GestureModifierPreset::control;
    QString caption;
    bool isSelected = false;

    [[nodiscard]] QString presetName() const { return rawValue(preset); }
    [[nodiscard]] QString titleText() const { return title(preset); }
    [[nodiscard]] QString systemImageName() const { return systemImage(preset); }

    bool operator==(const GestureModifierTile &) const = default;
};

//! One swipe tile of the card: the direction and the action assigned to it (raw values), the
//! gesture's caption and whether it belongs to the Shift set.
struct GestureSwipeTile {
    Q_GADGET
    Q_PROPERTY(QString direction READ directionName CONSTANT)
    Q_PROPERTY(QString assignedAction READ actionName CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)
    Q_PROPERTY(bool includesShift MEMBER includesShift CONSTANT)

public:
    SwipeDirection direction = SwipeDirection::left;
    WindowAction action = WindowAction::leftHalf;
    QString caption;
    bool includesShift = false;

    [[nodiscard]] QString directionName() const { return rawValue(direction); }
    [[nodiscard]] QString actionName() const { return rawValue(action); }

    bool operator==(const GestureSwipeTile &) const = default;
};


/*!
 * \brief The trackpad gestures card: switching gestures on and off, the modifier, the two swipe
 * sets and getting Input Monitoring granted.
 *
 * Its own state is the last Input Monitoring state read, whether the system dialog can still be
 * asked for, and whether a request runs (notRequested, false, false at first). Everything it
 * changes lives in the settings, and each change is followed by a fresh permission-refresh token
 * and a module refresh, which restarts the gesture monitor with the new settings.
 *
 * Reads, re-checks and the reactions to the switch run as later tasks on the scheduler. Work
 * that finishes after the model is gone still shows its banner and refreshes the modules; only
 * its writes to the card's state are lost. Main thread only.
 */
class TrackpadGesturesCardModel : public WindowServicesModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool gestureEnabled READ gestureEnabled NOTIFY changed)
    Q_PROPERTY(QString inputMonitoringState READ inputMonitoringStateName NOTIFY changed)
    Q_PROPERTY(bool canShowInputMonitoringPrompt READ canShowInputMonitoringPrompt NOTIFY changed)
    Q_PROPERTY(bool isRequestingInputMonitoring READ isRequestingInputMonitoring NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(bool showsPanel READ showsPanel NOTIFY changed)
    Q_PROPERTY(QString panelLabel READ panelLabel NOTIFY changed)
    Q_PROPERTY(QString panelSymbol READ panelSymbol NOTIFY changed)
    Q_PROPERTY(bool panelLabelIsBlue READ panelLabelIsBlue NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool noteIsBlue READ noteIsBlue NOTIFY changed)
    Q_PROPERTY(bool showsBuildSummary READ showsBuildSummary NOTIFY changed)
    Q_PROPERTY(QString buildSummary READ buildSummary NOTIFY changed)
    Q_PROPERTY(QString primaryButtonTitle READ primaryButtonTitle NOTIFY changed)
    Q_PROPERTY(QString secondButtonTitle READ secondButtonTitle NOTIFY changed)
    // The tiles change only with the settings, so a permission read never rebuilds them (and
    // never closes a tile's open picker). Each list is rebuilt whenever tilesChanged is emitted.
    Q_PROPERTY(QAbstractItemModel *modifierTiles READ modifierTiles CONSTANT)
    Q_PROPERTY(QAbstractItemModel *swipeTiles READ swipeTiles CONSTANT)
    Q_PROPERTY(QAbstractItemModel *shiftSwipeTiles READ shiftSwipeTiles CONSTANT)

public:
    //! The three presets the card offers, in order.
    static constexpr std::array offeredPresets{GestureModifierPreset::control, GestureModifierPreset::option,
                                               GestureModifierPreset::command};
    //! The re-checks after a request or a trip to the settings, each after the previous one.
    static constexpr std::array<std::chrono::milliseconds, 3> recheckDelays{std::chrono::milliseconds(500),
                                                                            std::chrono::milliseconds(2000),
                                                                            std::chrono::milliseconds(5000)};

    explicit TrackpadGesturesCardModel(QObject *parent = nullptr);


    [[nodiscard]] bool gestureEnabled() const;
    [[nodiscard]] PermissionState inputMonitoringState() const { return m_inputMonitoringState; }
    [[nodiscard]] QString inputMonitoringStateName() const { return rawValue(m_inputMonitoringState); }
    [[nodiscard]] bool canShowInputMonitoringPrompt() const { return m_canShowInputMonitoringPrompt; }
    [[nodiscard]] bool isRequestingInputMonitoring() const { return m_isRequestingInputMonitoring; }

    [[nodiscard]] QString statusTitle() const;
    [[nodiscard]] QString statusTone() const;
    [[nodiscard]] bool showsPanel() const;
    [[nodiscard]] QString panelLabel() const;
    [[nodiscard]] QString panelSymbol() const;
    [[nodiscard]] bool panelLabelIsBlue() const;
    [[nodiscard]] QString note() const;
    [[nodiscard]] bool noteIsBlue() const;
    [[nodiscard]] bool showsBuildSummary() const;
    [[nodiscard]] QString buildSummary() const;
    [[nodiscard]] QString primaryButtonTitle() const;
    [[nodiscard]] QString secondButtonTitle() const;

    [[nodiscard]] GestureModifierPreset selectedPreset() const;
    //! The stored entry of the set, else its default, else leftHalf (plain) or leftThird (Shift).
    [[nodiscard]] WindowAction effectiveAction(SwipeDirection direction, bool includesShift) const;
    [[nodiscard]] QString swipeCaption(SwipeDirection direction, bool includesShift) const;
    //! The offered presets in order, the selected one marked.
    [[nodiscard]] QList<GestureModifierTile> modifierTileValues() const;
    //! One tile per direction of the plain or the Shift set, with its effective action.
    [[nodiscard]] QList<GestureSwipeTile> swipeTileValues(bool includesShift) const;
    [[nodiscard]] RecordListModel<GestureModifierTile> *modifierTiles() { return &m_modifierTiles; }
    [[nodiscard]] RecordListModel<GestureSwipeTile> *swipeTiles() { return &m_swipeTiles; }
    [[nodiscard]] RecordListModel<GestureSwipeTile> *shiftSwipeTiles() { return &m_shiftSwipeTiles; }

    //! The card came on screen: reads the state in a later task; changes of the switch count from now.
    Q_INVOKABLE void appeared();
    //! The card left the screen: changes of the switch are no longer handled here.
    Q_INVOKABLE void disappeared();
    //! The switch. On: Control and both default swipe sets, replacing earlier choices. Off: only off.
    Q_INVOKABLE void setGestureEnabled(bool enabled);
    Q_INVOKABLE void chooseModifier(const QString &preset);
    //! Sets the one entry of \a direction in the plain or the Shift set.
    Q_INVOKABLE void assignSwipe(const QString &direction, bool includesShift, const QString &action);
    Q_INVOKABLE void pressPrimaryButton();
    Q_INVOKABLE void pressSecondButton();
    Q_INVOKABLE void checkAgain();

    //! The application became active: the state is read again.
    void applicationBecameActive();
    //! Only a request for Input Monitoring reads the state again.
    void permissionRefreshRequested(PermissionKind kind);

Q_SIGNALS:
    void changed();
    void tilesChanged();

protected:
    QList<QMetaObject::Connection> watch(WindowViewServices &services) override;
    void servicesReplaced() override;

private:
    using Continuation = std::function<void()>;

    void rebuildTiles();
    void refreshInputMonitoring();
    void requestInputMonitoring(bool showsBanner);
    void recheckInputMonitoringLater();
    void afterModulesChanged();
    void gestureEnabledChanged();
    void setInputMonitoringState(PermissionState state);
    void setCanShowInputMonitoringPrompt(bool canShow);
    void setRequestingInputMonitoring(bool requesting);

    PermissionState m_inputMonitoringState = PermissionState::notRequested;
    bool m_canShowInputMonitoringPrompt = false;
    bool m_isRequestingInputMonitoring = false;
    bool m_shown = false;
    RecordListModel<GestureModifierTile> m_modifierTiles{this};
    RecordListModel<GestureSwipeTile> m_swipeTiles{this};
    RecordListModel<GestureSwipeTile> m_shiftSwipeTiles{this};
};
