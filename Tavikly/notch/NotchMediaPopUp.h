// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionSnapshot.h"

#include "scheduler/Scheduler.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class TavikNotchController;
struct MediaChangeEvent;

/*!
 * \brief The media pop-up: a new track opens the resting notch on it for three seconds, then it
 * fades back to rest; a newer track swaps in, a hover takes over from it.
 *
 * Made by the controller it drives, whose presentation state it moves into and out of
 * mediaTransient; no pop-up opens over the hover preview, the open page, a hidden notch or a
 * drag. Its two delays run on the environment's scheduler, each in its own slot. Main thread only.
 */
class NotchMediaPopUp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch controller makes its pop-up.")
    Q_PROPERTY(bool isDismissing READ isDismissing NOTIFY isDismissingChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    //! The track that opened the pop-up (MediaSessionSnapshot), or undefined.
    Q_PROPERTY(QVariant snapshot READ snapshotValue NOTIFY snapshotChanged)

public:
    //! How long the pop-up shows a new track.
    static constexpr std::chrono::milliseconds duration{3000};
    //! How long the pop-up fades before the notch rests.
    static constexpr std::chrono::milliseconds dismissal{180};
    //! How long the pop-up's track stays in the hover preview that took over from it.
    static constexpr std::chrono::milliseconds supersedeDelay{150};

    explicit NotchMediaPopUp(TavikNotchController &notch);
    ~NotchMediaPopUp() override;

    //! The track the pop-up shows.
    [[nodiscard]] const std::optional<MediaSessionSnapshot> &snapshot() const { return m_snapshot; }
    [[nodiscard]] QVariant snapshotValue() const;
    [[nodiscard]] bool hasSnapshot() const { return m_snapshot.has_value(); }
    [[nodiscard]] bool isDismissing() const { return m_isDismissing; }
    //! Its timer (its 3 s, then its fade) is running.
    [[nodiscard]] bool isPending() const { return m_task.isPending(); }

    //! The media service's new playing item: pops the resting notch open on it for a while.
    void handlePlayingItemChanged(const MediaChangeEvent &event);
    //! The media service's newest snapshot, none when nothing plays.
    void handleSnapshotUpdated(const std::optional<MediaSessionSnapshot> &snapshot);
    //! Ends the pop-up, fading first when \a animated.
    void end(bool animated);

    // What the controller tells it.
    //! Its timers stop and its track goes.
    void cancel();
    //! The hover took over: the track stays a moment in the preview.
    void supersede();
    void setDismissing(bool dismissing);

Q_SIGNALS:
    void isDismissingChanged();
    void snapshotChanged();

private:
    void setSnapshot(std::optional<MediaSessionSnapshot> snapshot);
    void scheduleEnd();
    [[nodiscard]] Scheduler *scheduler() const;

    TavikNotchController &m_notch;
    Scheduler::Handle m_task;
    Scheduler::Handle m_supersedeTask;
    std::optional<MediaSessionSnapshot> m_snapshot;
    bool m_isDismissing = false;
};
