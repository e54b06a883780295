// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchContentRoute.h"
#include "NotchDragSession.h"
#include "NotchDropTarget.h"
#include "ShelfManaging.h"
#include "VeskPresentationState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class TavikNotchController;

/*!
 * \brief Files dragged onto the notch: the notch opens on the tray while a drag is over it, the
 * drop goes to the chosen target (the shelf, or a nearby device), and a drag that leaves without
 * a drop puts back the page and state it found.
 *
 * Made by the controller it drives; the shelf is handed in once, when the packages are in place,
 * and is used only while the shelf module runs. Main thread only.
 */
class NotchDropRouting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch controller makes its drop routing.")
    Q_PROPERTY(QString selectedTarget READ selectedTargetRawValue NOTIFY selectedTargetChanged)
    //! A file drag is being placed or shared: the pinned shell shows whatever the state.
    Q_PROPERTY(bool isSessionActive READ isSessionActive NOTIFY sessionChanged)

public:
    explicit NotchDropRouting(TavikNotchController &notch);

    //! Where dropped files go; none leaves every drop refused.
    void setShelf(ShelfManaging *shelf);

    [[nodiscard]] NotchDragSession session() const { return m_session; }
    [[nodiscard]] bool isIdle() const { return m_session.kind() == NotchDragSession::Case::idle; }
    [[nodiscard]] bool isSessionActive() const { return !isIdle(); }
    [[nodiscard]] NotchDropTarget selectedTarget() const { return m_selectedTarget; }
    [[nodiscard]] QString selectedTargetRawValue() const { return rawValue(m_selectedTarget); }
    //! The drop of the current drag was taken.
    [[nodiscard]] bool acceptedCurrentDrop() const { return m_acceptedCurrentDrop; }

    //! A file drag came over the notch (true) or left it (false).
    void setDragTargeted(bool entered);
    //! Where a drop goes; the panel sets it from the pointer's side while a drag is over it.
    void setSelectedTarget(NotchDropTarget target);
    /*!
     * Files dropped on the notch: the local files among \a urls go to the chosen target. False
     * when none is local, or the shelf is off; the drop is then not taken.
     */
    bool performDrop(const QList<QUrl> &urls);
    //! The transfer to a nearby device ended, however it ended.
    void sharingDidFinish();
    //! The notch closed or rests: no drag.
    void reset();

Q_SIGNALS:
    void sessionChanged();
    void selectedTargetChanged();

private:
    void setSession(NotchDragSession session);
    void restorePresentationBeforeDrag();
    //! The notch open on the tray, with what plays followed closely.
    void pinOnTray();

    TavikNotchController &m_notch;
    QPointer<ShelfManaging> m_shelf;
    NotchDragSession m_session = NotchDragSession::idle();
    NotchDropTarget m_selectedTarget = NotchDropTarget::tray;
    bool m_acceptedCurrentDrop = false;
    NotchContentRoute m_routeBeforeDrag = NotchContentRoute::home;
    VeskPresentationState m_presentationBeforeDrag = VeskPresentationState::resting;
};
