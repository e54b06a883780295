// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchMediaModel.h"

#include "MediaControlling.h"
#include "MediaPageServices.h"

namespace
{
const std::optional<MediaSessionSnapshot> noSnapshot;
}

NotchMediaModel::NotchMediaModel(QObject *parent)
    : QObject(parent)
{
}

QString NotchMediaModel::playPauseSymbolOf(const std::optional<MediaSessionSnapshot> &snapshot)
{
    return snapshot && snapshot->playbackState == MediaPlaybackState::playing ? QStringLiteral("pause.fill")
                                                                                : QStringLiteral("play.fill");
}

MediaPageServices *NotchMediaModel::services() const
{
    return m_services;
}

void NotchMediaModel::setServices(MediaPageServices *services)
{
    if (m_services == services)
        return;
    disconnect(m_snapshotConnection);
    disconnect(m_statusConnection);
    m_services = services;
    m_media = services ? services->media() : nullptr;
    if (m_media) {
        m_snapshotConnection = connect(m_media, &MediaControlling::snapshotChanged, this, &NotchMediaModel::snapshotChanged);
        m_statusConnection = connect(m_media, &MediaControlling::statusChanged, this, &NotchMediaModel::statusChanged);
    }
    Q_EMIT servicesChanged();
    Q_EMIT snapshotChanged();
    Q_EMIT statusChanged();
}

const std::optional<MediaSessionSnapshot> &NotchMediaModel::current() const
{
    return m_media ? m_media->snapshot() : noSnapshot;
}

QVariant NotchMediaModel::snapshotValue() const
{
    return current() ? QVariant::fromValue(*current()) : QVariant();
}

bool NotchMediaModel::hasSnapshot() const
{
    return current().has_value();
}

QString NotchMediaModel::identity() const
{
    return current() ? current()->identity().key() : QString();
}

QString NotchMediaModel::playPauseSymbol() const
{
    return playPauseSymbolOf(current());
}

QString NotchMediaModel::status() const
{
    return m_media ? m_media->status() : MediaControlling::nothingPlayingStatus;
}

void NotchMediaModel::perform(const QString &command)
{
    if (!m_media)
        return;
    if (command == QLatin1String("previous"))
        m_media->perform(MediaCommand::previous);
    else if (command == QLatin1String("playPause"))
        m_media->perform(MediaCommand::playPause);
    else if (command == QLatin1String("next"))
        m_media->perform(MediaCommand::next);
}

#include "moc_NotchMediaModel.cpp"
