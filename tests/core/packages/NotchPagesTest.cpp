// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPages.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace
{
//! The ids of \a registry's pages, in its order.
QStringList ids(const NotchPages &registry)
{
    QStringList names;
    for (const NotchPage &page : registry.pages())
        names.append(page.id);
    return names;
}

//! A page named \a id at \a order, its component named after it.
NotchPage page(const QString &id, int order)
{
    // Sets no permission and leaves the remaining members empty; a test fills in what it needs on
    // the returned page before adding it.
    return {id, order, QUrl(QStringLiteral("qrc:/pages/") + id + QStringLiteral(".qml")), std::nullopt, {}, {}, {}};
}

//! Makes a services object named \a name.
std::function<QObject *(QObject *)> making(const QString &name)
{
    // The name is captured by value, so the factory stays usable after this call. The object
    // belongs to the parent it is given, and its name tells the tests which factory ran.
    return [name](QObject *parent) {
        auto *made = new QObject(parent);
        made->setObjectName(name);
        return made;
    };
}
//! A compact source that shows nothing.
class StillSource : public NotchCompactSource
{
public:
    using NotchCompactSource::NotchCompactSource;
    // Being empty doesn't matter to the choice of the compact page: the tests below expect a page
    // with such a source to be chosen all the same.
    [[nodiscard]] bool hasContent() const override { return false; }
    [[nodiscard]] QString emptyText() const override { return {}; }
    void setObservation(NotchObservation) override {}
    void refresh() override {}
    void performPrimaryAction() override {}
    [[nodiscard]] NotchAnnouncementRevision revise(const QVariant &) const override { return {}; }
};
} // namespace

// Checks how pages are sorted, replaced and looked up by id, and which of them supplies the
// compact slot. Each test fills a registry of its own, so no pages carry over.
class NotchPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "added" and "orders" run in parallel: the page at an index gets the order at the same index,
    // so both lists in a row need the same length.
    void pagesFollowTheirOrder_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QList<int>>("orders");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("already in order") << QStringList{"tray", "clipboard", "media"} << QList<int>{10, 20, 30}
                                          << QStringList{"tray", "clipboard", "media"};
        QTest::newRow("added backwards") << QStringList{"camera", "calendar", "media"} << QList<int>{50, 40, 30}
                                         << QStringList{"media", "calendar", "camera"};
        // Calendar and camera share order 40 and keep their sequence, while tray with 10 moves
        // ahead of both.
        QTest::newRow("equal orders keep the order they came in") << QStringList{"calendar", "tray", "camera"}
                                                                  << QList<int>{40, 10, 40}
                                                                  << QStringList{"tray", "calendar", "camera"};
        // Media first comes in at 5, ahead of tray at 10. Its replacement has 30, so it ends up
        // behind tray and appears once.
        QTest::newRow("a page added again by id replaces the first, at its own order")
            << QStringList{"media", "tray", "media"} << QList<int>{5, 10, 30} << QStringList{"tray", "media"};
    }

    void pagesFollowTheirOrder()
    {
        QFETCH(QStringList, added);
        QFETCH(QList<int>, orders);
        QFETCH(QStringList, expected);

        NotchPages registry;
        for (qsizetype i = 0; i < added.size(); ++i)
            registry.add(page(added[i], orders[i]));

        QCOMPARE(ids(registry), expected);
    }

    void findsAPageByItsId()
    {
        NotchPages registry;
        NotchPage camera = page(QStringLiteral("camera"), 50);
        camera.permission = PermissionKind::camera;
        registry.add(page(QStringLiteral("media"), 30));
        registry.add(camera);

        const NotchPage *found = registry.find(QStringLiteral("camera"));
        QVERIFY(found);
        QCOMPARE(found->component, QUrl(QStringLiteral("qrc:/pages/camera.qml")));
        QCOMPARE(found->permission, std::optional<PermissionKind>(PermissionKind::camera));
        // An unknown id gives null, and so does one that differs only in case.
        QVERIFY(!registry.find(QStringLiteral("home")));
        QVERIFY(!registry.find(QStringLiteral("Camera")));
    }

    void aReplacedPageMakesTheNewServices()
    {
        NotchPages registry;
        NotchPage first = page(QStringLiteral("media"), 30);
        first.makeViewServices = making(QStringLiteral("first"));
        NotchPage second = page(QStringLiteral("media"), 30);
        second.makeViewServices = making(QStringLiteral("second"));
        registry.add(first);
        registry.add(second);

        // Parent of the object made below, which is deleted along with it at the end of the test.
        QObject views;
        QPointer<QObject> made = registry.find(QStringLiteral("media"))->makeViewServices(&views);
        QVERIFY(made);
        // Both pages share id and order, so the name is what shows that the second page's factory
        // replaced the first's.
        QCOMPARE(made->objectName(), QStringLiteral("second"));
        QCOMPARE(made->parent(), &views);
    }

    // The closed notch shows the compact slot of the first page in order that has a source, and
    // hears of every page added, a replacement too, so it follows the slot as pages come.
    void theFirstCompactSlotInOrderIsTheClosedNotchs()
    {
        NotchPages registry;
        // Connected before the first page is added, so that the count further down covers every
        // add() call.
        QSignalSpy added(&registry, &NotchPages::pageAdded);
        StillSource early;
        StillSource late;
        NotchPage calendar = page(QStringLiteral("calendar"), 40);
        calendar.compact.source = &late;
        NotchPage tray = page(QStringLiteral("tray"), 10);
        // Tray has squares but no source. Though its order of 10 is the lowest, it must not be
        // taken for the compact page.
        tray.compact.squares = QUrl(QStringLiteral("qrc:/pages/traySquares.qml"));
        registry.add(calendar);
        registry.add(tray);
        QCOMPARE(registry.compactPage()->id, QStringLiteral("calendar"));

        NotchPage media = page(QStringLiteral("media"), 30);
        media.compact.source = &early;
        // Media at 30 goes ahead of calendar at 40, although it is added later.
        registry.add(media);
        QCOMPARE(registry.compactPage()->id, QStringLiteral("media"));
        // The replacement has no source, so media loses the slot and it falls back to calendar.
        registry.add(page(QStringLiteral("media"), 30));
        QCOMPARE(registry.compactPage()->id, QStringLiteral("calendar"));

        // Calendar, tray, media and the replaced media make four; camera is added after this
        // check.
        QCOMPARE(added.size(), 4);
        QCOMPARE(added.at(3).at(0).toString(), QStringLiteral("media"));
        // A source gone leaves no slot behind.
        {
            // Destroyed at the closing brace while the registry still has the camera page. Nothing
            // tells the registry so here; the next compactPage() must pass over the page by
            // itself, though its order of 5 is the lowest.
            StillSource gone;
            NotchPage camera = page(QStringLiteral("camera"), 5);
            camera.compact.source = &gone;
            registry.add(camera);
            QCOMPARE(registry.compactPage()->id, QStringLiteral("camera"));
        }
        QCOMPARE(registry.compactPage()->id, QStringLiteral("calendar"));
    }
};

QTEST_GUILESS_MAIN(NotchPagesTest)
#include "NotchPagesTest.moc"
