// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

//! What the switcher needs of the thumbnail source. Capturing joins it with the previews.
class WindowPreviewing
{
public:
    virtual ~WindowPreviewing() = default;
};

/*!
 * \brief Thumbnails of windows for the switcher, cached for a short while.
 *
 * Starts with an empty cache, no capture in flight and screen capture not declined. Capturing
 * is not built yet, so the cache stays empty and nothing is ever captured. Main thread only.
 */
class WindowPreviewService : public QObject, public WindowPreviewing
{
    Q_OBJECT

public:
    static constexpr double defaultCacheLifetime = 4.0;
    static constexpr int defaultMaximumConcurrentCaptures = 4;

    explicit WindowPreviewService(double cacheLifetime = defaultCacheLifetime,
                                  int maximumConcurrentCaptures = defaultMaximumConcurrentCaptures, QObject *parent = nullptr);

    //! Seconds a cached thumbnail stays fresh.
    [[nodiscard]] double cacheLifetime() const { return m_cacheLifetime; }
    [[nodiscard]] int maximumConcurrentCaptures() const { return m_maximumConcurrentCaptures; }
    [[nodiscard]] int cachedThumbnailCount() const { return 0; }
    [[nodiscard]] int capturesInFlight() const { return 0; }
    [[nodiscard]] bool screenCaptureDeclined() const { return m_screenCaptureDeclined; }

private:
    double m_cacheLifetime;
    int m_maximumConcurrentCaptures;
    bool m_screenCaptureDeclined = false;
};
