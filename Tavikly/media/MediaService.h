// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

struct MediaChangeEvent;
struct MediaSessionSnapshot;

/*!
 * \brief What is playing now, for the notch's media page and pop-up.
 *
 * Made with the default now-playing sources and a provider of whether enhanced detection is
 * on, read at each use. The two callbacks are set by the owner to forward to the notch.
 *
 * Reading what plays is not built yet: refresh() reads nothing and logs so, and the callbacks
 * are never called. The sources, the snapshot and the playing-item types join this class
 * with now playing. Main thread only.
 */
class MediaService : public QObject
{
    Q_OBJECT

public:
    using EnhancedDetectionProvider = std::function<bool()>;

    explicit MediaService(EnhancedDetectionProvider enhancedDetectionEnabled, QObject *parent = nullptr);

    [[nodiscard]] const EnhancedDetectionProvider &enhancedDetectionEnabled() const { return m_enhancedDetectionEnabled; }

    //! Called with each change of the playing item; set by the owner.
    std::function<void(const MediaChangeEvent &)> onPlayingItemChanged;
    //! Called with each published snapshot; set by the owner.
    std::function<void(const MediaSessionSnapshot &)> onSnapshotUpdated;

    //! Asks for a now-playing read at once, joined with one already running.
    void refresh();

private:
    EnhancedDetectionProvider m_enhancedDetectionEnabled;
};
