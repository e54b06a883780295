// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionState.h"
#include "SwipeDirection.h"
#include "WindowAction.h"
#include "WindowGestureService.h"

#include <QList>
#include "WindowServicesModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>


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
    // never closes a tile's open picker).
    Q_PROPERTY(QVariantList modifierTiles READ modifierTiles NOTIFY tilesChanged)
    Q_PROPERTY(QVariantList swipeTiles READ swipeTiles NOTIFY tilesChanged)
    Q_PROPERTY(QVariantList shiftSwipeTiles READ shiftSwipeTiles NOTIFY tilesChanged)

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
    [[nodiscard]] QVariantList modifierTiles() const;
    [[nodiscard]] QVariantList swipeTiles() const { return swipeTileList(false); }
    [[nodiscard]] QVariantList shiftSwipeTiles() const { return swipeTileList(true); }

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

    [[nodiscard]] QVariantList swipeTileList(bool includesShift) const;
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
};
