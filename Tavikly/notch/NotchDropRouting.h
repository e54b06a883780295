// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchDragSession.h"
#include "NotchDropHandling.h"
#include "NotchDropTarget.h"
#include "NotchPageHost.h"
#include "VeskPresentationState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class TavikNotchController;

/*!
 * \brief Files dragged onto the notch: the notch opens on the page that shows dropped files while
 * a drag is over it, the drop goes to the chosen target (kept there, or sent to a nearby device),
 * and a drag that leaves without a drop puts back the page and state it found.
 *
 * Made by the controller it drives; where drops go (NotchDropHandling) is handed in once, when
 * the packages are in place, and is used only while its page may show. Main thread only.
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
    void setHandler(NotchDropHandling *handler);
    //! Files can be sent to a nearby device: where drops go can send them.
    /*!
     * \brief Whether a drop now would be taken: the page that keeps drops may show, and the chosen
     * target can take files (nearby sharing may be missing).
     */
    [[nodiscard]] bool takesDrop() const;
    [[nodiscard]] bool isNearbySharingAvailable() const;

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
     * when none is local, or their page may not show; the drop is then not taken.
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
    //! The notch open on the page of dropped files, with what plays followed closely.
    void pinOnDropPage();

    TavikNotchController &m_notch;
    QPointer<NotchDropHandling> m_handler;
    NotchDragSession m_session = NotchDragSession::idle();
    NotchDropTarget m_selectedTarget = NotchDropTarget::tray;
    bool m_acceptedCurrentDrop = false;
    QString m_routeBeforeDrag = NotchPageHost::homePageId();
    VeskPresentationState m_presentationBeforeDrag = VeskPresentationState::resting;
};
