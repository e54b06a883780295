// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCatalogService.h"
#include "WindowPreviewService.h"

#include <QList>

//! A catalogue a test fills by hand: filter lists every item whatever it is asked; focus answers focusResult.
class FakeWindowCataloging final : public WindowCataloging
{
public:
    // What the next refresh will take over; changing it leaves items() and filter() as they were
    // until then.
    QList<WindowCatalogItem> catalogue;
    int refreshCount = 0;
    int filterCount = 0;
    bool focusResult = true;
    QStringList focused;
    QStringList thumbnailWrites;

    QList<WindowCatalogItem> items() const override { return m_items; }
    // Hands out the scripted list without adopting it or counting as a refresh.
    QList<WindowCatalogItem> loadItems() override { return catalogue; }
    void refresh() override
    {
        ++refreshCount;
        // Replaces the whole list, so pictures set by updateThumbnail are lost unless the scripted
        // items carry them too.
        m_items = catalogue;
    }
    QList<WindowCatalogItem> filter(const QString &, WindowSwitcherMode) override
    {
        ++filterCount;
        return m_items;
    }
    void updateThumbnail(const std::optional<QImage> &image, const QString &itemID) override
    {
        // Logged before the search, so a write for an item no longer listed still shows up here.
        thumbnailWrites.append(itemID);
        for (WindowCatalogItem &item : m_items) {
            if (item.id() == itemID) {
                // An empty image clears the picture. The search ends at the first match, so a
                // second item with the same id would keep its own.
                item.thumbnail = image;
                return;
            }
        }
    }
    bool perform(WindowCatalogAction action, const WindowCatalogItem &item) override
    {
        // A focus is recorded even when focusResult is false, and other actions get the same
        // answer without being recorded.
        if (action == WindowCatalogAction::focus)
            focused.append(item.title);
        return focusResult;
    }

private:
    QList<WindowCatalogItem> m_items;
};

//! A batching previewer whose answers wait until the test releases them.
class FakeWindowPreviews final : public WindowPreviewBatching
{
public:
    // Request and completion are appended together, so the same index in both lists belongs to one
    // batch as long as the test removes nothing from either.
    QList<QList<WindowCatalogItem>> batchRequests;
    QList<BatchCompletion> pendingBatches;
    QList<QSet<qint64>> prunes;

    // Answers before returning, with no picture; only batches are held back.
    void thumbnail(const WindowCatalogItem &, ThumbnailCompletion completion) override { completion(std::nullopt); }
    void thumbnails(const QList<WindowCatalogItem> &items, BatchCompletion completion) override
    {
        batchRequests.append(items);
        pendingBatches.append(std::move(completion));
    }
    std::optional<QImage> cachedThumbnail(const WindowCatalogItem &) const override { return std::nullopt; }
    void pruneCache(const QSet<qint64> &windowNumbers) override { prunes.append(windowNumbers); }
};

//! A previewer of single windows only, answering at once with a picture for every window number above 0.
class FakeSingleWindowPreviews final : public WindowPreviewing
{
public:
    QStringList asked;
    void thumbnail(const WindowCatalogItem &item, ThumbnailCompletion completion) override
    {
        // Noted before the completion runs, so a handler that asks for the next picture from
        // inside it still leaves the titles in order.
        asked.append(item.title);
        if (item.identity.windowNumber > 0) {
            QImage image(4, 3, QImage::Format_ARGB32);
            image.fill(Qt::red);
            completion(image);
        } else {
            completion(std::nullopt);
        }
    }
};

//! A window of process 100 + \a number titled \a title.
inline WindowCatalogItem switcherItem(const QString &title, qint64 number, bool minimized = false, bool hidden = false)
{
    WindowCatalogItem item;
    item.identity.processIdentifier = qint32(100 + number);
    // Number 0 makes an item for which FakeSingleWindowPreviews has no picture.
    item.identity.windowNumber = number;
    // The same for every item, so ids differ by process, window number and title: number 3 titled
    // A is 103-3-org.example.App-A.
    item.identity.bundleIdentifier = QStringLiteral("org.example.App");
    item.identity.title = title;
    item.title = title;
    item.applicationName = QStringLiteral("App ") + title;
    item.bundleIdentifier = item.identity.bundleIdentifier;
    // The origin moves with the number, so number 3 stands at (30, 30) and items with different
    // numbers have different frames.
    item.frame = Rect(10 * number, 10 * number, 640, 480);
    item.isMinimized = minimized;
    item.isHidden = hidden;
    return item;
}
