// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

/*!
 * \brief A script's answer: the texts of a list result, or the raw bytes of a data result.
 *
 * An item without a text reads as "". items is none when the answer is not a list.
 */
struct MediaScriptResult {
    std::optional<QStringList> items;
    std::optional<QByteArray> data;

    bool operator==(const MediaScriptResult &) const = default;
};

/*!
 * \brief Runs the player and browser sources' fixed scripts (MediaScripts) and tells whether
 * their applications run.
 *
 * Implementations answer the texts they know and fail the rest; nothing is ever launched to
 * answer one. execute() and stringList() log each failure as "Media Apple Event failed: …" on
 * the app channel; stringListOffMain() logs nothing and may run on any thread.
 * Implementation: NowPlayingScriptRunner (Spotify from the now-playing layer).
 */
class MediaScriptRunner
{
public:
    virtual ~MediaScriptRunner() = default;

    //! Whether an application of \a bundleIdentifier runs now; main thread.
    [[nodiscard]] virtual bool isRunning(const QString &bundleIdentifier) const = 0;
    //! The answer of \a source, or none when it failed (logged); main thread.
    [[nodiscard]] virtual std::optional<MediaScriptResult> execute(const QString &source) = 0;
    //! The texts of \a source's list answer when it has at least \a minimumCount items, as stringList(); any thread, silent.
    [[nodiscard]] virtual std::optional<QStringList> stringListOffMain(const QString &source, int minimumCount) = 0;

    //! The texts of \a source's list answer when it has at least \a minimumCount items; main thread.
    [[nodiscard]] std::optional<QStringList> stringList(const QString &source, int minimumCount);
    //! \a result's items when it is a list of at least \a minimumCount.
    [[nodiscard]] static std::optional<QStringList> listOf(const std::optional<MediaScriptResult> &result, int minimumCount);
};
