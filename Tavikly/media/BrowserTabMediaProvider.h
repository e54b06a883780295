// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionProviding.h"

#include <memory>

class MediaScriptRunner;
class Scheduler;

/*!
 * \brief The first open tab of a browser on a media site, as a paused session.
 *
 * The tab is asked for with the browser's tab script. The slow reading runs that script on one
 * serial worker thread shared by all browsers, so their scans never overlap, and answers back on
 * the main thread. Linux browsers offer no tab scripting: the runner never counts them as
 * running, so no script runs there and the source stays empty.
 */
class BrowserTabMediaProvider final : public MediaSessionProviding
{
public:
    enum class Browser { safari, chrome, brave, edge };

    static inline const QString fallbackTitle = QStringLiteral("Browser media");

    BrowserTabMediaProvider(Browser browser, MediaScriptRunner &runner, Scheduler &scheduler);

    [[nodiscard]] Browser browser() const { return m_browser; }
    [[nodiscard]] QString identifier() const override;
    [[nodiscard]] QString sourceName() const override;
    [[nodiscard]] bool requiresEnhancedDetection() const override { return false; }
    [[nodiscard]] QString status() const override { return QStringLiteral("Ready"); }
    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] bool isSlow() const override { return true; }
    [[nodiscard]] std::optional<MediaSessionSnapshot> snapshot() override;
    void slowSnapshot(SnapshotHandler done) override;
    //! Nothing is ever sent to a browser.
    bool send(MediaCommand) override { return false; }

    //! The browser's tab script.
    [[nodiscard]] QString tabScript() const;
    //! The session of a tab script's answer (title, address), or none.
    [[nodiscard]] std::optional<MediaSessionSnapshot> makeSnapshot(const std::optional<QStringList> &items) const;
    //! Whether \a address belongs to a known media site, in any letter case.
    [[nodiscard]] static bool isMediaURL(const QString &address);
    //! \a title without the media sites' suffixes; "Browser media" when nothing is left.
    [[nodiscard]] static QString cleanedTitle(QString title);

private:
    Browser m_browser;
    MediaScriptRunner &m_runner;
    Scheduler &m_scheduler;
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
