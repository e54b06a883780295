// SPDX-License-Identifier: GPL-3.0-or-later
#include "../NotchFixture.h"

#include "AppState.h"
#include "AppearanceRows.h"
#include "CalendarPageServices.h"
#include "CalendarService.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "ShelfManaging.h"

#include "permissions/PermissionSystemCalls.h"

#include <QAccessible>
#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace
{
/*!
 * The pinned notch's column (486 × 150, as in a 500 × 160 notch) on black, over a whole
 * environment's notch with \a running modules, shown and pinned on its home page.
 */
struct Column {
    QmlHarness harness;
    Notch n;
    NotchViewServices services{*n.notch, *n.f.environment};
    QStringList opened;

    explicit Column(AppearancePreference preference = AppearancePreference::dark, const QSet<ModuleID> &running = allPages,
                    bool display = true)
        : n(running)
    {
        // Without a display the notch has no placement.
        if (!display)
            n.f.screens.screenList.clear();
        n.notch->showResting(false);
        n.notch->expand(QStringLiteral("home"));
        n.f.scheduler.runPending();
        services.setOpenMainWindow([this] { opened << QStringLiteral("main"); });
        harness.setPreference(preference);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &services);
    }

    //! The whole column as the notch shows it.
    bool load()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchExpandedColumn { objectName: "column"; x: 7; y: 6; width: 486; height: 150
                    services: testServices; active: true
                    viewState: NotchViewState {}
                }
            }
        )"),
                            QSize(500, 160));
    }

    /*!
     * The route stack alone (486 × 120) with stand-in pages: each a button named after its page
     * that counts its clicks; the clipboard's 600 tall.
     */
    bool loadStack()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                component StandIn: Rectangle {
                    id: page
                    property string title
                    property int clicks: 0
                    objectName: "standIn" + title
                    color: "#203040"
                    border.color: "#6080a0"
                    Accessible.role: Accessible.Button
                    Accessible.name: title + " stand-in"
                    Text { anchors.centerIn: parent; text: page.title; color: "white" }
                    MouseArea { anchors.fill: parent; onClicked: page.clicks++ }
                }
                Component { id: tray; StandIn { title: "Tray" } }
                Component { id: clipboard; StandIn { title: "Clipboard"; height: 600 } }
                Component { id: media; StandIn { title: "Media" } }
                Component { id: calendar; StandIn { title: "Calendar" } }
                Component { id: camera; StandIn { title: "Camera" } }
                NotchRouteStack { objectName: "stack"; x: 7; y: 6; width: 486; height: 120
                    services: testServices; active: true
                    viewState: NotchViewState { objectName: "viewState" }
                    pageComponents: ({ tray: tray, clipboard: clipboard, media: media, calendar: calendar, camera: camera })
                }
            }
        )"),
                            QSize(500, 132));
    }

    [[nodiscard]] QQuickItem *find(const char *name) const { return harness.find(QString::fromLatin1(name)); }
    [[nodiscard]] bool visibleIn(const char *name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    void go(const QString &route)
    {
        n.notch->selectRoute(route);
        n.f.scheduler.runPending();
    }
    //! Clicks the middle of the stack, where every page lies.
    void clickPages() const { QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(250, 66)); }
    [[nodiscard]] int clicks(const char *name) const { return find(name)->property("clicks").toInt(); }
};

//! The names of the accessible objects under \a object that assistive technologies present:
//! those not invisible, depth first.
void accessibleNames(QAccessibleInterface *object, QStringList &names)
{
    if (!object || object->state().invisible)
        return;
    names << object->text(QAccessible::Name);
    for (int i = 0; i < object->childCount(); ++i)
        accessibleNames(object->child(i), names);
}

QStringList accessibleNames(QQuickWindow *window)
{
    QStringList names;
    accessibleNames(QAccessible::queryAccessibleInterface(window), names);
    return names;
}
} // namespace

// The pinned notch's header and its pages: what the header holds for the modules that run and
// the notch's placement, the tabs' highlight, the launcher's spoken name and what its buttons
// do; only the page of the notch's route showing and taking clicks, the others left built.
class NotchExpandedColumnTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void header_data() { addAppearanceRows(); }
    void header()
    {
        QFETCH(AppearancePreference, preference);
        {
            Column c(preference);
            QVERIFY(c.load());
            QVERIFY(c.visibleIn("tavik-notch-mode-home"));
            QVERIFY(c.visibleIn("tavik-notch-mode-tray"));
            QVERIFY(c.visibleIn("tavik-notch-calendar-launcher"));
            QCOMPARE(accessibleName(c.find("tavik-notch-mode-home")), QStringLiteral("Notch"));
            QCOMPARE(accessibleName(c.find("tavik-notch-mode-tray")), QStringLiteral("Tray"));
            QCOMPARE(accessibleName(c.find("tavik-notch-settings")), QStringLiteral("Open Tavikly Dashboard"));
            QCOMPARE(accessibleName(c.find("notchCollapse")), QStringLiteral("Collapse"));
            // The clusters at the two ends; the launcher 58 × 28, the two buttons 28 square.
            QQuickItem *actions = c.find("notchHeaderActions");
            QCOMPARE(actions->mapToItem(c.find("column"), QPointF(actions->width(), 0)).x(), 486.0);
            QCOMPARE(c.find("notchModeTabs")->x(), 0.0);
            QCOMPARE(QSizeF(c.find("tavik-notch-calendar-launcher")->size()), QSizeF(58, 28));
            QCOMPARE(QSizeF(c.find("tavik-notch-settings")->size()), QSizeF(28, 28));
            QCOMPARE(QSizeF(c.find("notchCollapse")->size()), QSizeF(28, 28));
            // The page lies 2 below the 28-point header.
            QCOMPARE(c.find("notchRouteStack")->y(), 30.0);
            c.harness.grabAndSave(QStringLiteral("NotchExpandedHeader"));
        }
        {
            Column c(preference, moduleIDs({"media", "cameraMirror", "clipboardHistory"}));
            QVERIFY(c.load());
            QVERIFY(c.visibleIn("tavik-notch-mode-home"));
            QVERIFY(!c.visibleIn("tavik-notch-mode-tray"));
            QVERIFY(!c.visibleIn("tavik-notch-calendar-launcher"));
            QVERIFY(c.visibleIn("tavik-notch-settings"));
            QVERIFY(c.visibleIn("notchCollapse"));
            QCOMPARE(c.find("notchHeaderActions")->width(), 64.0);
            c.harness.grabAndSave(QStringLiteral("NotchExpandedHeaderWithoutShelfOrCalendar"));
        }
    }

    // The notch's width is left free between the clusters: 185 on a display without a notch,
    // nothing before a display is chosen.
    void theGapOverTheNotch()
    {
        Column c;
        QVERIFY(c.load());
        QCOMPARE(c.find("notchHeaderGap")->width(), 185.0);
        QCOMPARE(c.find("notchHeaderGap")->x(), c.find("notchModeTabs")->width());


        Column none(AppearancePreference::dark, allPages, false);
        QVERIFY(none.load());
        QVERIFY(!none.n.notch->placement().current());
        QCOMPARE(none.find("notchHeaderGap")->width(), 0.0);
        // The clusters stay at the two ends.
        QCOMPARE(none.find("notchModeTabs")->x(), 0.0);
        QCOMPARE(none.find("notchHeaderActions")->x() + none.find("notchHeaderActions")->width(), 486.0);
    }

    void theHighlightFollowsTheTab_data() { addAppearanceRows(); }
    void theHighlightFollowsTheTab()
    {
        QFETCH(AppearancePreference, preference);
        Column c(preference);
        QVERIFY(c.load());
        QQuickItem *home = c.find("tavik-notch-mode-home");
        QQuickItem *tray = c.find("tavik-notch-mode-tray");
        const auto capsule = [](QQuickItem *tab) { return findItem(tab, QStringLiteral("modeTabCapsule"))->property("color").value<QColor>(); };
        const auto title = [](QQuickItem *tab) { return findItem(tab, QStringLiteral("modeTabTitle"))->property("color").value<QColor>(); };
        const auto near = [](double actual, double expected) { return qAbs(actual - expected) < 0.005; };
        QVERIFY(near(capsule(home).alphaF(), 0.08));
        QVERIFY(near(capsule(tray).alphaF(), 0));
        QVERIFY(near(title(tray).alphaF(), 0.66));

        const QPointF onTray = tray->mapToScene(QPointF(tray->width() / 2, tray->height() / 2));
        QTest::mouseClick(c.harness.window(), Qt::LeftButton, {}, onTray.toPoint());
        QCOMPARE(c.n.notch->contentRoute(), QStringLiteral("tray"));
        // The highlight moves with the route's motion: under way, then settled.
        QVERIFY(capsule(tray).alphaF() < 0.075);
        QTRY_VERIFY(near(capsule(tray).alphaF(), 0.08));
        QTRY_VERIFY(near(capsule(home).alphaF(), 0));
        QTRY_VERIFY(near(title(tray).alphaF(), 1));
        QVERIFY(near(title(home).alphaF(), 0.66));
        QVERIFY(QQmlProperty(tray, QStringLiteral("Accessible.selected"), qmlContext(tray)).read().toBool());
        QVERIFY(!QQmlProperty(home, QStringLiteral("Accessible.selected"), qmlContext(home)).read().toBool());
        c.harness.grabAndSave(QStringLiteral("NotchExpandedHeaderOnTray"));
    }

    // The launcher speaks today's date, and says so when an event is coming; its dot is blue then.
    void theLauncherSaysWhenAnEventComes()
    {
        Column c;
        QVERIFY(c.load());
        QQuickItem *launcher = c.find("tavik-notch-calendar-launcher");
        QCOMPARE(accessibleName(launcher), CalendarPageServices::launcherLabel(QDate::currentDate(), false, QLocale()));
        QVERIFY(!accessibleName(launcher).endsWith(QStringLiteral(", upcoming event available")));
        QCOMPARE(findItem(launcher, QStringLiteral("launcherEventDot"))->property("color").value<QColor>().alpha(), 0);
        QCOMPARE(findItem(launcher, QStringLiteral("launcherDay"))->property("text").toString(),
                 QString::number(QDate::currentDate().day()));

        c.n.f.permissionSystem.calendarStatus = PermissionStatusCode::calendarFullAccess;
        const QDateTime start = QDateTime::currentDateTime().addSecs(3600);
        c.n.f.calendars.events = {{QStringLiteral("e1"), QStringLiteral("Review"), start, start.addSecs(1800), false}};
        CalendarService *calendar = c.n.f.environment->packageServices().find<CalendarService>();
        QVERIFY(calendar);
        calendar->refresh();
        QVERIFY(calendar->nextEventTitle());
        QCOMPARE(accessibleName(launcher), CalendarPageServices::launcherLabel(QDate::currentDate(), true, QLocale()));
        QVERIFY(accessibleName(launcher).endsWith(QStringLiteral(", upcoming event available")));
        QCOMPARE(findItem(launcher, QStringLiteral("launcherEventDot"))->property("color").value<QColor>(), QColor("#0a84ff"));
        c.harness.grabAndSave(QStringLiteral("NotchExpandedHeaderEventComing"));
    }

    // Pressed as a screen reader presses them: the launcher opens the calendar page, the
    // dashboard button the main window on its dashboard, the collapse button closes the notch.
    void theHeaderButtonsAct()
    {
        Column c;
        QVERIFY(c.load());
        QVERIFY(QMetaObject::invokeMethod(c.find("tavik-notch-calendar-launcher"), "clicked"));
        QCOMPARE(c.n.notch->contentRoute(), QStringLiteral("calendar"));

        c.n.f.environment->state().setSelectedSection(AppSection::clipboard);
        QVERIFY(QMetaObject::invokeMethod(c.find("tavik-notch-settings"), "clicked"));
        QCOMPARE(c.opened, QStringList{"main"});
        QCOMPARE(c.n.f.environment->state().selectedSection(), AppSection::dashboard);

        QVERIFY(QMetaObject::invokeMethod(c.find("notchCollapse"), "clicked"));
        c.n.advance(500ms);
        QVERIFY(c.n.notch->presentationState() != VeskPresentationState::pinnedExpanded);
    }

    // Only the page of the route takes clicks and is heard; the others stay built, keeping
    // what they hold.
    void onlyThePageShownTakesInput()
    {
        Column c;
        QVERIFY(c.loadStack());
        QVERIFY(c.find("standInTray"));
        c.clickPages();
        QCOMPARE(c.clicks("standInTray"), 0);
        QStringList names = accessibleNames(c.harness.window());
        QVERIFY2(!names.contains(QStringLiteral("Tray stand-in")), qPrintable(names.join(u'|')));
        QVERIFY(names.contains(QStringLiteral("tavik-notch-home")));

        c.go(QStringLiteral("tray"));
        QTRY_VERIFY(!c.visibleIn("tavik-notch-home"));
        c.clickPages();
        QCOMPARE(c.clicks("standInTray"), 1);
        names = accessibleNames(c.harness.window());
        QVERIFY(names.contains(QStringLiteral("Tray stand-in")));
        QVERIFY(!names.contains(QStringLiteral("tavik-notch-home")));
        c.harness.grabAndSave(QStringLiteral("NotchRouteStackTray"));

        c.go(QStringLiteral("camera"));
        QCOMPARE(c.n.notch->contentRoute(), QStringLiteral("camera"));
        QTRY_VERIFY(!c.visibleIn("standInTray"));
        c.clickPages();
        QCOMPARE(c.clicks("standInTray"), 1);
        QCOMPARE(c.clicks("standInCamera"), 1);
        c.go(QStringLiteral("tray"));
        // The same page, with what it held.
        QCOMPARE(c.clicks("standInTray"), 1);
        for (const char *page : {"standInClipboard", "standInMedia", "standInCalendar", "standInCamera"})
            QVERIFY2(c.find(page), page);
    }

    // Arriving on the tray, after the notch has settled there, drops files that are gone from the
    // shelf; the calendar page reads its permission afresh then and says it has.
    void pagesDoTheirWorkOnceSettled()
    {
        Column c;
        QVERIFY(c.loadStack());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("gone.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ShelfManaging &shelf = c.n.f.environment->packageServices().get<ShelfManaging>();
        QCOMPARE(shelf.add({QUrl::fromLocalFile(path)}).size(), 1);
        QVERIFY(QFile::remove(path));

        c.go(QStringLiteral("tray"));
        c.n.advance(270ms);
        QCOMPARE(shelf.items().size(), 1);
        c.n.advance(10ms);
        QVERIFY(shelf.items().isEmpty());

        QObject *calendar = c.services.pageServices(QStringLiteral("calendar"));
        calendar->setProperty("detailHasRefreshed", true);
        c.go(QStringLiteral("calendar"));
        QCOMPARE(calendar->property("detailHasRefreshed").toBool(), false);
        QVERIFY(!c.n.notch->pages().permissionStates().contains(PermissionKind::calendar));
        c.n.advance(280ms);
        QVERIFY(calendar->property("detailHasRefreshed").toBool());
        QVERIFY(c.n.notch->pages().permissionStates().contains(PermissionKind::calendar));
        c.go(QStringLiteral("home"));
        QCOMPARE(calendar->property("detailHasRefreshed").toBool(), false);
    }
};

QTEST_MAIN(NotchExpandedColumnTest)
#include "NotchExpandedColumnTest.moc"
