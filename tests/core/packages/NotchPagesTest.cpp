// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPages.h"

#include <QPointer>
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
    return {id, order, QUrl(QStringLiteral("qrc:/pages/") + id + QStringLiteral(".qml")), std::nullopt, {}, {}};
}

//! Makes a services object named \a name.
std::function<QObject *(QObject *)> making(const QString &name)
{
    return [name](QObject *parent) {
        auto *made = new QObject(parent);
        made->setObjectName(name);
        return made;
    };
}
} // namespace

class NotchPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesFollowTheirOrder_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QList<int>>("orders");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("already in order") << QStringList{"tray", "clipboard", "media"} << QList<int>{10, 20, 30}
                                          << QStringList{"tray", "clipboard", "media"};
        QTest::newRow("added backwards") << QStringList{"camera", "calendar", "media"} << QList<int>{50, 40, 30}
                                         << QStringList{"media", "calendar", "camera"};
        QTest::newRow("equal orders keep the order they came in") << QStringList{"calendar", "tray", "camera"}
                                                                  << QList<int>{40, 10, 40}
                                                                  << QStringList{"tray", "calendar", "camera"};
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

        QObject views;
        QPointer<QObject> made = registry.find(QStringLiteral("media"))->makeViewServices(&views);
        QVERIFY(made);
        QCOMPARE(made->objectName(), QStringLiteral("second"));
        QCOMPARE(made->parent(), &views);
    }
};

QTEST_GUILESS_MAIN(NotchPagesTest)
#include "NotchPagesTest.moc"
