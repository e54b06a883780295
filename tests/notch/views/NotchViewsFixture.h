// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../NotchFixture.h"

#include "AppearanceRows.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"

#include <QQmlContext>
#include <QQuickItem>

using namespace std::chrono_literals;

/*!
 * The notch's views over a whole environment's notch (on a recording panel) and a media service
 * of the test's own, on a black notch-sized stage: the open view at the top centre of a 600 × 200
 * area, the two compact slots in a row below it.
 */
struct Views {
    QmlHarness harness;
    Notch n;
    TestMedia media{n, MediaPlaybackState::stopped};
    NotchViewServices services{*n.notch, *n.f.environment};

    explicit Views(AppearancePreference preference = AppearancePreference::dark)
    {
        n.f.environment->packageServices().get<MediaService>().onPlayingItemChanged = {};
        n.f.environment->packageServices().get<MediaService>().onSnapshotUpdated = {};
        n.notch->showResting(false);
        n.f.scheduler.runPending();
        harness.setPreference(preference);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &services);
    }

    bool load()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle {
                color: "#3a4150"
                Rectangle { objectName: "stage"; x: 10; y: 10; width: 600; height: 200; color: "black"
                    Item { objectName: "insets"; width: 600; height: 200
                        TavikNotchView { objectName: "view"; width: 600; services: testServices }
                    }
                }
                Rectangle { x: 10; y: 220; width: 120; height: 44; radius: 14; color: "black"
                    Row { x: 14; y: 8; spacing: 36
                        NotchCompactSlot { objectName: "leading"; side: "leading"; services: testServices }
                        NotchCompactSlot { objectName: "trailing"; side: "trailing"; services: testServices }
                    }
                }
            }
        )"),
                            QSize(620, 274));
    }

    //! Only the home page, \a width wide and 140 tall, on black.
    bool loadHomePage(int width)
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchHomePage { objectName: "home"; x: 8; y: 8; width: %1; height: 140; services: testServices }
            }
        )").arg(width),
                            QSize(width + 16, 156));
    }

    [[nodiscard]] QQuickItem *find(const char *name) const { return harness.find(QString::fromLatin1(name)); }
    [[nodiscard]] QQuickItem *view() const { return find("view"); }
    //! The item of one of the view's three contents.
    [[nodiscard]] QQuickItem *content(const char *name) const { return findItem(view(), QString::fromLatin1(name)); }
    void play(MediaPlaybackState state, const QString &title = QStringLiteral("Song"), const QString &artist = QStringLiteral("Artist"))
    {
        media.source->answer = track(title, state);
        media.source->answer->artist = artist;
        media.service->refresh();
        n.f.scheduler.runPending();
    }
    //! Whether the trailing slot's bars move.
    [[nodiscard]] bool barsMove() const
    {
        QQuickItem *loader = findItem(find("trailing"), QStringLiteral("compactBars"));
        QQuickItem *bars = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
        return bars && bars->property("isPlaying").toBool();
    }
    [[nodiscard]] bool showsArtwork() const
    {
        QQuickItem *loader = findItem(find("leading"), QStringLiteral("compactArtwork"));
        return loader && loader->property("item").value<QQuickItem *>();
    }
    [[nodiscard]] QString shown() const { return view()->property("shown").toString(); }
};
