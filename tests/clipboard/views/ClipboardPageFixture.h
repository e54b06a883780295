// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "ClipboardViewServices.h"
#include "FakeAccessibility.h"
#include "FakeKeystrokePoster.h"
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "MemoryPasteboard.h"

#include "defaults/MemoryDefaults.h"
#include "ClipboardPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"

#include <QBuffer>
#include <QImage>

/*!
 * \brief The clipboard views' services over real parts: a clipboard with a key over an
 * in-memory store, an in-memory clipboard, a scripted paste-back, settings in memory and the
 * banner state on a manual scheduler. Module starts and shelf additions are recorded; the shelf
 * keeps entries only when told. Helpers store entries at distinct times (newest first as stored).
 */
struct ClipboardPageFixture {
    ManualScheduler scheduler;
    MemoryDefaults defaults;
    AppSettings settings{defaults};
    AppState state{scheduler};
    MemoryPasteboard pasteboard;
    FakeKeystrokePoster keystrokes;
    FakeSystemWorkspace workspace;
    FakeAccessibility accessibility;
    ClipboardService service;
    int moduleStarts = 0;
    bool shelfKeeps = false;
    QList<QUuid> shelved;
    ClipboardViewServices services{service, settings, state,
                                   {[this] { ++moduleStarts; },
                                    [this](const ClipboardItem &item) {
                                        shelved.append(item.id);
                                        return shelfKeeps;
                                    }}};
    //! The time of the newest entry stored by add().
    QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-120);

    explicit ClipboardPageFixture(bool withKey = true)
        : service(std::make_unique<ModelContext>(packageStore<ClipboardPackage>(true)),
                  withKey ? std::make_shared<ClipboardCryptoService>(QByteArray(32, '\x3c')) : nullptr,
                  ClipboardRetentionPolicy::standard())
    {
        service.setPasteboard(&pasteboard, &scheduler);
        service.setPasteBack(&workspace, &keystrokes);
        service.observeApplicationActivation(accessibility);
        service.reload();
    }

    [[nodiscard]] ClipboardService &clipboard() { return service; }
    [[nodiscard]] QString bannerText() const
    {
        const auto &banner = state.banner();
        return banner ? banner->message : QString();
    }
    [[nodiscard]] std::optional<AppBanner::Style> bannerStyle() const
    {
        const auto &banner = state.banner();
        return banner ? std::optional(banner->style) : std::nullopt;
    }

    /*!
     * \brief Stores \a payload as the newest entry, a minute after the one before, so the order
     * never rests on a tie; answers its id text.
     */
    QString add(const ClipboardPayload &payload, const std::optional<QString> &source = std::nullopt)
    {
        clipboard().insert(payload, source);
        newest = newest.addSecs(1);
        const auto record = clipboard().records().constFirst();
        record->setCreatedAt(newest);
        clipboard().context().save();
        clipboard().reload();
        return record->id().toString(QUuid::WithoutBraces);
    }
    QString addText(const QString &text, const std::optional<QString> &source = std::nullopt)
    {
        return add({ClipboardKind::text, text, std::nullopt, {}}, source);
    }
    QString addLink(const QString &url) { return add({ClipboardKind::url, url, std::nullopt, {QUrl(url)}}); }
    QString addFiles(const QList<QUrl> &files) { return add({ClipboardKind::files, std::nullopt, std::nullopt, files}); }
    QString addImage(const QByteArray &bytes) { return add({ClipboardKind::image, std::nullopt, bytes, {}}); }
    //! A record whose box no key opens: listed as "Encrypted item unavailable".
    QString addUnreadable(ClipboardKind kind = ClipboardKind::text)
    {
        newest = newest.addSecs(1);
        const QUuid id = QUuid::createUuid();
        const QByteArray box(64, '\x11');
        clipboard().context().insert(std::make_shared<ClipboardRecord>(id, newest, newest, rawValue(kind), std::nullopt, false, box,
                                                                       QString(64, QLatin1Char('0')), box.size()));
        clipboard().context().save();
        clipboard().reload();
        return id.toString(QUuid::WithoutBraces);
    }

    //! A PNG of \a size in two colours, left and right halves.
    static QByteArray png(QSize size, QColor left = QColor(0x2a, 0x9d, 0x8f), QColor right = QColor(0xe7, 0x6f, 0x51))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(left);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = size.width() / 2; x < size.width(); ++x)
                image.setPixelColor(x, y, right);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};
