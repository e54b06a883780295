// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCatalogItem.h"
#include "WindowPreviewMatching.h"

#include "capture/WindowCapture.h"
#include "geometry/Rect.h"
#include "scheduler/Scheduler.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

//! A window as it was when it was captured: its number, title and integral frame.
struct WindowPreviewFingerprint {
    qint64 windowNumber = 0;
    QString title;
    Rect frame;

    bool operator==(const WindowPreviewFingerprint &) const = default;
    //! \a item's fingerprint; sub-point movements do not change it.
    [[nodiscard]] static WindowPreviewFingerprint of(const WindowCatalogItem &item)
    {
        return {item.identity.windowNumber, item.title, item.frame.integral()};
    }
};

//! The last picture captured of one window.
struct WindowThumbnailCacheEntry {
    qint64 sourceWindowNumber = 0;
    WindowPreviewFingerprint fingerprint;
    Scheduler::TimePoint capturedAt;
    QImage image;
};

//! What one batch request gives: a picture per window that has one, by window number.
struct WindowPreviewBatch {
    QHash<qint64, QImage> thumbnails;
    Scheduler::TimePoint capturedAt;
};

//! A thumbnail of one catalogued window, delivered later on the main thread.
class WindowPreviewing
{
public:
    using ThumbnailCompletion = std::function<void(const std::optional<QImage> &image)>;
    virtual ~WindowPreviewing() = default;
    virtual void thumbnail(const WindowCatalogItem &item, ThumbnailCompletion completion) = 0;
};

//! Thumbnails of many windows at once, and the cache behind them.
class WindowPreviewBatching : public WindowPreviewing
{
public:
    using BatchCompletion = std::function<void(const WindowPreviewBatch &batch)>;
    virtual void thumbnails(const QList<WindowCatalogItem> &items, BatchCompletion completion) = 0;
    [[nodiscard]] virtual std::optional<QImage> cachedThumbnail(const WindowCatalogItem &item) const = 0;
    virtual void pruneCache(const QSet<qint64> &windowNumbers) = 0;
};

/*!
 * \brief Still thumbnails of catalogued windows for the switcher, cached for a short while.
 *
 * A batch serves fresh cached pictures (younger than cacheLifetime with the same number, title
 * and integral frame; any age while the window is minimised), never captures a minimised window
 * or one another batch is capturing, reads the capture layer's windows once, finds each
 * window's capture window (by number, else by WindowPreviewMatching) and captures in groups of
 * maximumConcurrentCaptures: a group starts when the one before has finished. Without the
 * capture layer's consent (preflight) it serves the cache only and asks nothing; once the
 * window list cannot be read (or a capture is declined) it stays declined for the process.
 * Nothing is ever reported: a window without a picture is simply absent. "Now" is the
 * scheduler's. Main thread only.
 */
class WindowPreviewService : public QObject, public WindowPreviewBatching
{
    Q_OBJECT

public:
    static constexpr double defaultCacheLifetime = 4.0;
    static constexpr int defaultMaximumConcurrentCaptures = 4;

    //! \a primaryScreenMaxY gives the primary display's top edge, read at each use.
    WindowPreviewService(WindowCapture &capture, Scheduler &scheduler, std::function<double()> primaryScreenMaxY,
                         double cacheLifetime = defaultCacheLifetime, int maximumConcurrentCaptures = defaultMaximumConcurrentCaptures,
                         QObject *parent = nullptr);

    //! Seconds a cached thumbnail stays fresh.
    [[nodiscard]] double cacheLifetime() const { return m_cacheLifetime; }
    [[nodiscard]] int maximumConcurrentCaptures() const { return m_maximumConcurrentCaptures; }
    [[nodiscard]] int cachedThumbnailCount() const { return int(m_cache.size()); }
    [[nodiscard]] int capturesInFlight() const { return int(m_capturesInFlight.size()); }
    [[nodiscard]] bool isCapturing(qint64 windowNumber) const { return m_capturesInFlight.contains(windowNumber); }
    [[nodiscard]] bool screenCaptureDeclined() const { return m_screenCaptureDeclined; }

    void thumbnail(const WindowCatalogItem &item, ThumbnailCompletion completion) override;
    void thumbnails(const QList<WindowCatalogItem> &items, BatchCompletion completion) override;
    [[nodiscard]] std::optional<QImage> cachedThumbnail(const WindowCatalogItem &item) const override;
    void pruneCache(const QSet<qint64> &windowNumbers) override;

    /*!
     * The size a window of \a frame is captured at: its width cut to a whole number and held to
     * 320…640, and that width over the aspect (held to 0.45…2.4; a height below 1 counts as 1),
     * cut to a whole number and at least 180. Every value is held to its range before it
     * becomes an integer, so no frame gives an undefined size.
     */
    [[nodiscard]] static QSize outputSize(const Rect &frame);

private:
    struct Batch;

    [[nodiscard]] std::optional<QImage> freshImage(const WindowCatalogItem &item) const;
    void takeContent(const std::shared_ptr<Batch> &batch, const std::optional<QList<CaptureWindow>> &content);
    void startNextGroup(const std::shared_ptr<Batch> &batch);
    //! Records \a image for \a slot of the running group (none: only checks); applies the group once all of it is in.
    void finishGroupItem(const std::shared_ptr<Batch> &batch, qsizetype slot, const std::optional<QImage> &image);
    void finish(const std::shared_ptr<Batch> &batch);
    [[nodiscard]] std::optional<CaptureWindow> matchingWindow(const WindowCatalogItem &item, const QHash<qint64, CaptureWindow> &windowsByID,
                                                             const QList<CaptureWindow> &windows) const;
    [[nodiscard]] WindowPreviewMatching::Candidate candidate(const CaptureWindow &window, const WindowCatalogItem &item) const;

    WindowCapture &m_capture;
    Scheduler &m_scheduler;
    std::function<double()> m_primaryScreenMaxY;
    double m_cacheLifetime;
    int m_maximumConcurrentCaptures;
    QHash<qint64, WindowThumbnailCacheEntry> m_cache;
    QSet<qint64> m_capturesInFlight;
    bool m_screenCaptureDeclined = false;
};
