// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPreviewService.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

// The state of one thumbnails() call, shared by the callbacks so that it lives until the last of
// them is gone. thumbnails() fills pending, takeContent() adds the capture layer's windows, and
// startNextGroup() and finishGroupItem() then take turns, group by group, until finish() hands
// over the thumbnails.
struct WindowPreviewService::Batch {
    QHash<qint64, QImage> thumbnails;
    QList<WindowCatalogItem> pending;
    // Kept beside the hash because the list order decides between equal scores in matching.
    QList<CaptureWindow> windows;
    QHash<qint64, CaptureWindow> windowsByID;
    //! The first pending item not yet taken into a group.
    qsizetype next = 0;
    //! The running group: its items and, as they arrive, their results.
    struct Result {
        // Separate from the image, since a capture can end without one: an empty image alone would
        // not tell a failure from a wait.
        bool done = false;
        std::optional<QImage> image;
    };
    QList<WindowCatalogItem> group;
    QList<Result> results;
    //! While a group's captures are being asked for: completions that come at once wait for the rest.
    bool starting = false;
    // Emptied when it is called, so a batch reports at most once.
    BatchCompletion completion;
};

// The concurrency is raised to at least 1: a group of 0 would never move next forward, and the
// batch would not end.
WindowPreviewService::WindowPreviewService(WindowCapture &capture, Scheduler &scheduler, std::function<double()> primaryScreenMaxY,
                                           double cacheLifetime, int maximumConcurrentCaptures, QObject *parent)
    : QObject(parent)
    , m_capture(capture)
    , m_scheduler(scheduler)
    , m_primaryScreenMaxY(std::move(primaryScreenMaxY))
    , m_cacheLifetime(cacheLifetime)
    , m_maximumConcurrentCaptures(std::max(1, maximumConcurrentCaptures))
{
}

// A 1600 × 1000 frame gives width 640, aspect 1.6 and so 640 × 400. A 300 × 100 frame gives width
// 320 and aspect 3, held to 2.4; the resulting height of 133 is then raised to 180.
QSize WindowPreviewService::outputSize(const Rect &frame)
{
    // Held to range before any conversion: a NaN width or aspect counts as the lower bound.
    const auto held = [](double value, double low, double high) { return std::isnan(value) ? low : std::clamp(value, low, high); };
    const double width = held(std::trunc(frame.width()), 320, 640);
    const double height = frame.height();
    // A height below 1, or NaN, divides as 1, so a flat frame causes no division by zero.
    const double aspect = held(frame.width() / (height >= 1 ? height : 1), 0.45, 2.4);
    const double outputHeight = std::max(180.0, std::trunc(width / aspect));
    return QSize(int(width), int(outputHeight));
}

std::optional<QImage> WindowPreviewService::freshImage(const WindowCatalogItem &item) const
{
    const auto it = m_cache.constFind(item.identity.windowNumber);
    if (it == m_cache.constEnd())
        return std::nullopt;
    // A minimised window is never captured again: its last picture stays in use.
    if (item.isMinimized)
        return it->image;
    const std::chrono::duration<double> age = m_scheduler.now() - it->capturedAt;
    // An age equal to the lifetime is already stale, so a lifetime of 0 never reuses the picture
    // of a window that is not minimised.
    if (it->fingerprint != WindowPreviewFingerprint::of(item) || !(age.count() < m_cacheLifetime))
        return std::nullopt;
    return it->image;
}

std::optional<QImage> WindowPreviewService::cachedThumbnail(const WindowCatalogItem &item) const
{
    return freshImage(item);
}

// Captures in flight are untouched: one that ends after the pruning still adds its entry.
void WindowPreviewService::pruneCache(const QSet<qint64> &windowNumbers)
{
    m_cache.removeIf([&](const auto &entry) { return !windowNumbers.contains(entry.key()); });
}

// With a fresh cached picture the completion runs before this returns. Otherwise it gets nothing
// when the batch comes back without this window, for instance because another batch is already
// capturing it.
void WindowPreviewService::thumbnail(const WindowCatalogItem &item, ThumbnailCompletion completion)
{
    if (auto cached = cachedThumbnail(item)) {
        completion(cached);
        return;
    }
    const qint64 number = item.identity.windowNumber;
    thumbnails({item}, [number, completion = std::move(completion)](const WindowPreviewBatch &batch) {
        const auto it = batch.thumbnails.constFind(number);
        completion(it == batch.thumbnails.constEnd() ? std::nullopt : std::optional(*it));
    });
}

// Each item is answered from the cache, left out, or claimed for capture. The completion can run
// before this returns, as when nothing needs capturing, and items left out are simply absent from
// its thumbnails.
void WindowPreviewService::thumbnails(const QList<WindowCatalogItem> &items, BatchCompletion completion)
{
    auto batch = std::make_shared<Batch>();
    batch->completion = std::move(completion);
    for (const WindowCatalogItem &item : items) {
        const qint64 number = item.identity.windowNumber;
        if (number <= 0)
            continue;
        if (m_cache.contains(number)) {
            if (auto image = freshImage(item)) {
                batch->thumbnails.insert(number, *image);
                continue;
            }
        }
        if (item.isMinimized)
            continue;
        // Taken on by another batch (or listed twice in this one): that capture serves it.
        if (m_capturesInFlight.contains(number))
            continue;
        // Claimed before any waiting starts, so overlapping batches do not capture the same window
        // twice. Each way a batch ends must release its claims, or that window would be passed
        // over from then on.
        m_capturesInFlight.insert(number);
        batch->pending.append(item);
    }
    if (batch->pending.isEmpty()) {
        finish(batch);
        return;
    }
    const auto giveUp = [&] {
        for (const WindowCatalogItem &item : std::as_const(batch->pending))
            m_capturesInFlight.remove(item.identity.windowNumber);
        batch->pending.clear();
        finish(batch);
    };
    // Once capture was declined the permission is not even asked about; pictures found in the
    // cache are still delivered.
    if (m_screenCaptureDeclined || !m_capture.preflight()) {
        giveUp();
        return;
    }
    // The reply may come after the service is destroyed; it is then ignored, and the batch's
    // completion is not called.
    QPointer<WindowPreviewService> self(this);
    m_capture.shareableContent([self, batch](const std::optional<QList<CaptureWindow>> &content) {
        if (self)
            self->takeContent(batch, content);
    });
}

void WindowPreviewService::takeContent(const std::shared_ptr<Batch> &batch, const std::optional<QList<CaptureWindow>> &content)
{
    // A missing list counts as a refusal and also stops later batches, unlike an empty list, which
    // merely matches no window.
    if (!content) {
        m_screenCaptureDeclined = true;
        for (const WindowCatalogItem &item : std::as_const(batch->pending))
            m_capturesInFlight.remove(item.identity.windowNumber);
        batch->pending.clear();
        finish(batch);
        return;
    }
    batch->windows = *content;
    for (const CaptureWindow &window : std::as_const(batch->windows)) {
        // The first entry with a number is kept, in line with the first-listed rule of the
        // matching.
        if (!batch->windowsByID.contains(window.windowID))
            batch->windowsByID.insert(window.windowID, window);
    }
    startNextGroup(batch);
}

void WindowPreviewService::startNextGroup(const std::shared_ptr<Batch> &batch)
{
    // Also reached when a capture in the last group was declined: the items not yet started lose
    // their claims, and the pictures already taken are still reported.
    if (batch->next >= batch->pending.size() || m_screenCaptureDeclined) {
        for (qsizetype i = batch->next; i < batch->pending.size(); ++i)
            m_capturesInFlight.remove(batch->pending[i].identity.windowNumber);
        batch->next = batch->pending.size();
        finish(batch);
        return;
    }
    // With 5 pending items and a limit of 2, the groups are items 0–1, 2–3 and 4.
    const qsizetype end = std::min(batch->pending.size(), batch->next + m_maximumConcurrentCaptures);
    batch->group = batch->pending.mid(batch->next, end - batch->next);
    batch->next = end;
    // One unfinished result per slot, set up before the first capture is asked for, because a
    // completion may write to its slot at once.
    batch->results = QList<Batch::Result>(batch->group.size());
    batch->starting = true;
    for (qsizetype slot = 0; slot < batch->group.size(); ++slot) {
        const WindowCatalogItem item = batch->group[slot];
        const auto window = matchingWindow(item, batch->windowsByID, batch->windows);
        if (!window) {
            // No window to capture: the slot counts as finished without an image, so the group
            // does not wait for it.
            batch->results[slot].done = true;
            continue;
        }
        const QSize size = outputSize(item.frame);
        QPointer<WindowPreviewService> self(this);
        m_capture.capture(*window, size.width(), size.height(), [self, batch, slot](const std::optional<QImage> &image, int error) {
            if (!self)
                return;
            // The group's other captures are still waited for; the flag takes effect when the next
            // group would start.
            if (error == WindowCapture::userDeclined)
                self->m_screenCaptureDeclined = true;
            self->finishGroupItem(batch, slot, image);
        });
    }
    batch->starting = false;
    // Slot -1 records nothing and only repeats the check for a finished group. Without it, a group
    // whose slots were all done during the loop would never move on.
    finishGroupItem(batch, -1, std::nullopt);
}

void WindowPreviewService::finishGroupItem(const std::shared_ptr<Batch> &batch, qsizetype slot, const std::optional<QImage> &image)
{
    if (slot >= 0 && slot < batch->results.size())
        batch->results[slot] = Batch::Result{true, image};
    // Only the call that finds the last slot done goes further, whatever order the captures end
    // in.
    if (batch->starting || std::any_of(batch->results.cbegin(), batch->results.cend(), [](const auto &result) { return !result.done; }))
        return;
    // The whole group is in: applied in the group's order, then the next group starts.
    for (qsizetype i = 0; i < batch->group.size(); ++i) {
        const WindowCatalogItem &item = batch->group[i];
        const qint64 number = item.identity.windowNumber;
        // Released with or without a picture, so a later batch can try a failed window again; a
        // failure leaves any older cache entry in place.
        m_capturesInFlight.remove(number);
        if (const std::optional<QImage> &captured = batch->results[i].image) {
            // The fingerprint is that of the item as it was requested, and the age counts from
            // when the group is applied, not from when this capture ended.
            m_cache.insert(number, WindowThumbnailCacheEntry{number, WindowPreviewFingerprint::of(item), m_scheduler.now(), *captured});
            batch->thumbnails.insert(number, *captured);
        }
    }
    batch->group.clear();
    batch->results.clear();
    startNextGroup(batch);
}

void WindowPreviewService::finish(const std::shared_ptr<Batch> &batch)
{
    if (!batch->completion)
        return;
    // Taken out before the call, so that even if the completion leads back here it is not run
    // again.
    const BatchCompletion completion = std::exchange(batch->completion, nullptr);
    completion(WindowPreviewBatch{batch->thumbnails, m_scheduler.now()});
}

std::optional<CaptureWindow> WindowPreviewService::matchingWindow(const WindowCatalogItem &item, const QHash<qint64, CaptureWindow> &windowsByID,
                                                                 const QList<CaptureWindow> &windows) const
{
    // The window number is tried first; the candidates, with their frame conversions, are built
    // only when the capture layer does not list it.
    if (const auto it = windowsByID.constFind(item.identity.windowNumber); it != windowsByID.constEnd())
        return *it;
    QList<WindowPreviewMatching::Candidate> candidates;
    for (const CaptureWindow &window : windows)
        candidates.append(candidate(window, item));
    const auto chosen = WindowPreviewMatching::bestMatch(item.identity.windowNumber, item.bundleIdentifier, item.identity.processIdentifier,
                                                         item.title, item.frame, candidates);
    if (!chosen)
        return std::nullopt;
    // Every candidate came from the capture's windows, so the chosen one is listed.
    if (const auto it = windowsByID.constFind(*chosen); it != windowsByID.constEnd())
        return *it;
    return std::nullopt;
}

WindowPreviewMatching::Candidate WindowPreviewService::candidate(const CaptureWindow &window, const WindowCatalogItem &item) const
{
    // The capture layer gives frames y down from the primary display's top, the catalogue y up
    // from its bottom: whichever form overlaps the catalogued frame more is taken (ties flip).
    const double top = m_primaryScreenMaxY ? m_primaryScreenMaxY() : 0;
    // With the top at 1000, a window listed at y 100 with height 300 has its lower edge at 1000 -
    // 100 - 300 = 600 in the catalogue's coordinates.
    const Rect flipped(window.frame.minX(), top - window.frame.minY() - window.frame.height(), window.frame.width(), window.frame.height());
    const bool useFlipped = WindowPreviewMatching::overlapRatio(item.frame, flipped) >= WindowPreviewMatching::overlapRatio(item.frame, window.frame);
    return WindowPreviewMatching::Candidate{window.windowID, window.bundleIdentifier, window.processIdentifier, window.title,
                                            useFlipped ? flipped : window.frame};
}

#include "moc_WindowPreviewService.cpp"
