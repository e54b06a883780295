// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class NotchCompactSource;
class TavikNotchController;

/*!
 * \brief The announcement: an item the compact source asks to announce opens the resting notch
 * on it for three seconds, then it fades back to rest; a newer item swaps in, a hover takes over.
 *
 * Made by the controller it drives, whose presentation state it moves into and out of
 * mediaTransient; no announcement opens over the hover preview, the open page, a hidden notch or
 * a drag. It follows the source of the notch's compact slot (follow()): what to announce and what
 * becomes of it is the source's, the item is the source's value, kept and handed to the slot's
 * announcement as it came. Its two delays run on the environment's scheduler, each in its own
 * slot. Main thread only.
 */
class NotchAnnouncement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch controller makes its announcement.")
    Q_PROPERTY(bool isDismissing READ isDismissing NOTIFY isDismissingChanged)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY itemChanged)
    //! The item announced, or undefined.
    Q_PROPERTY(QVariant item READ item NOTIFY itemChanged)

public:
    //! How long the announcement shows a new item.
    static constexpr std::chrono::milliseconds duration{3000};
    //! How long the announcement fades before the notch rests.
    static constexpr std::chrono::milliseconds dismissal{180};
    //! How long the item stays in the hover preview that took over from it.
    static constexpr std::chrono::milliseconds supersedeDelay{150};

    explicit NotchAnnouncement(TavikNotchController &notch);
    ~NotchAnnouncement() override;

    //! Follows \a source, the compact slot of the page \a pageId, from now on, and no other; null: none.
    void follow(NotchCompactSource *source, const QString &pageId);
    //! The source followed, or null.
    [[nodiscard]] NotchCompactSource *source() const { return m_source; }
    //! The page whose compact slot the source is.
    [[nodiscard]] const QString &pageId() const { return m_pageId; }

    [[nodiscard]] const QVariant &item() const { return m_item; }
    [[nodiscard]] bool hasItem() const { return m_item.isValid(); }
    [[nodiscard]] bool isDismissing() const { return m_isDismissing; }
    //! Its timer (its 3 s, then its fade) is running.
    [[nodiscard]] bool isPending() const { return m_task.isPending(); }

    //! The source asks to announce \a item: the resting notch opens on it for a while.
    void handleRequest(const QVariant &item);
    //! The source was updated: an announcement showing asks it what becomes of its item.
    void handleUpdate();
    //! Ends the announcement, fading first when \a animated.
    void end(bool animated);

    // What the controller tells it.
    //! Its timers stop and its item goes.
    void cancel();
    //! The hover took over: the item stays a moment in the preview.
    void supersede();
    void setDismissing(bool dismissing);

Q_SIGNALS:
    void isDismissingChanged();
    void itemChanged();

private:
    void setItem(QVariant item);
    void scheduleEnd();
    [[nodiscard]] Scheduler *scheduler() const;

    TavikNotchController &m_notch;
    QPointer<NotchCompactSource> m_source;
    QString m_pageId;
    QMetaObject::Connection m_requests;
    QMetaObject::Connection m_updates;
    Scheduler::Handle m_task;
    Scheduler::Handle m_supersedeTask;
    QVariant m_item;
    bool m_isDismissing = false;
};
