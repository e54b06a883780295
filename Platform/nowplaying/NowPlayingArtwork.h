// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/*!
 * \brief A player's cover, read from the local file its art address names: never fetched from
 * the network, never from anything but a regular file of bounded size, decoded under an
 * allocation bound and scaled down.
 *
 * Blocking file work: call it off the main thread only.
 */
namespace NowPlayingArtwork
{
//! The largest cover file read.
inline constexpr qint64 maxFileBytes = 10 * 1024 * 1024;
//! The most a cover's decoding may allocate, in megabytes.
inline constexpr int allocationLimitMegabytes = 64;
//! The longest side of a cover handed on.
inline constexpr int coverSide = 512;
//! The most pixels a cover's header may claim; a larger one is refused unread.
inline constexpr qint64 maxCoverPixels = qint64(4096) * 4096;

//! The local path \a url names ("file://" with no host or "localhost"); none for anything else.
[[nodiscard]] std::optional<QString> localPath(const QString &url);

struct Result {
    //! The cover as PNG, at most coverSide a side; absent when there is none.
    std::optional<QByteArray> png;
    //! Why there is none, for a log line; empty for an address that names no local file.
    QString reason;
};

//! Reads the cover \a url names, as above.
[[nodiscard]] Result read(const QString &url);
} // namespace NowPlayingArtwork
