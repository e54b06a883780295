// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionSnapshot.h"
#include "NotchCompactSource.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MediaControlling;
struct MediaChangeEvent;

/*!
 * \brief Now playing in the closed notch: what plays or is paused (a stopped player counts as
 * none), play/pause as the primary action, and each new playing track announced.
 *
 * Over one media service. The service's two publication hooks feed it (handlePlayingItemChanged, handleSnapshotUpdated), set by the package
 * on its own service. An announced track gives way to the next track, takes the cover read after
 * it, and is withdrawn once the newest snapshot no longer plays. Main thread only.
 */
class MediaCompactSource : public NotchCompactSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The media package makes its compact source.")

    //! The track shown (MediaSessionSnapshot), or undefined.
    Q_PROPERTY(QVariant snapshot READ snapshotValue NOTIFY contentChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY contentChanged)
    //! Names the track shown: equal for the same track, another for the next; empty without one.
    Q_PROPERTY(QString identity READ identity NOTIFY contentChanged)

public:
    explicit MediaCompactSource(MediaControlling &media, QObject *parent = nullptr);
    ~MediaCompactSource() override;

    [[nodiscard]] const std::optional<MediaSessionSnapshot> &snapshot() const { return m_visible; }
    [[nodiscard]] QVariant snapshotValue() const;
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] QString identity() const;
    //! Names \a snapshot's track (a MediaSessionSnapshot) as identity does; empty for anything else.
    Q_INVOKABLE QString identityOf(const QVariant &snapshot) const;

    [[nodiscard]] bool hasContent() const override { return m_visible.has_value(); }
    [[nodiscard]] QString emptyText() const override;
    void setObservation(NotchObservation observation) override;
    void refresh() override;
    //! Play or pause.
    void performPrimaryAction() override;
    [[nodiscard]] NotchAnnouncementRevision revise(const QVariant &announced) const override;

    //! The service's new playing item: announced when it plays.
    void handlePlayingItemChanged(const MediaChangeEvent &event);
    //! The service's newest snapshot, none when nothing plays.
    void handleSnapshotUpdated(const std::optional<MediaSessionSnapshot> &snapshot);

private:
    void updateVisible();

    QPointer<MediaControlling> m_media;
    std::optional<MediaSessionSnapshot> m_visible;
    //! The newest snapshot the service published, as its hook told it.
    std::optional<MediaSessionSnapshot> m_latest;
};
