// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// On the second monitor, away from the main window: nothing the window draws shows hover there.
constexpr QPoint pointerRest(3100, 1000);
constexpr int notches = 30;
} // namespace

// The main window's long pages scrolled with the wheel under the software renderer, whose
// partial updates redraw only what changed, and read back from the X server as the screen shows
// them: what lies outside a page's viewport (the menu bar, setup's footer, the sidebar) keeps its
// pixels, and a page scrolled back, or a page shown in place of a scrolled one, is as it was.
class ScrolledPagesX11Test : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;

    //! The window's pixels once they have stayed the same over a few reads, so a fade or a
    //! transition in progress is not taken as the page.
    static QImage settled(const X11Fixture &x11, xcb_window_t window)
    {
        QImage last = x11.image(window);
        int same = 0;
        X11Fixture::waitFor([&] {
            QTest::qWait(40);
            const QImage now = x11.image(window);
            same = (!now.isNull() && now == last) ? same + 1 : 0;
            last = now;
            return same >= 4;
        });
        return last;
    }

    //! Where \a actual and \a expected differ within \a area, for a failure's message; the two
    //! images are kept in the temporary folder to look at.
    static QString difference(const QImage &actual, const QImage &expected, const QRect &area, const QString &name)
    {
        if (actual.size() != expected.size())
            return QStringLiteral("%1: the window is %2x%3, was %4x%5")
                .arg(name)
                .arg(actual.width())
                .arg(actual.height())
                .arg(expected.width())
                .arg(expected.height());
        int count = 0;
        QRect bounds;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (actual.pixel(x, y) != expected.pixel(x, y)) {
                    ++count;
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        const QString stem = QDir::temp().filePath(QStringLiteral("ScrolledPagesX11Test-") + name);
        actual.save(stem + QStringLiteral("-actual.png"));
        expected.save(stem + QStringLiteral("-expected.png"));
        return QStringLiteral("%1: %2 pixels differ within (%3,%4 %5x%6); see %7-*.png")
            .arg(name)
            .arg(count)
            .arg(bounds.x())
            .arg(bounds.y())
            .arg(bounds.width())
            .arg(bounds.height())
            .arg(stem);
    }

    //! Waits until \a areas of the window's pixels are those of \a expected.
    static bool keeps(const X11Fixture &x11, xcb_window_t window, const QImage &expected, const QList<QRect> &areas, const QString &name,
                      QString *failure)
    {
        QImage now;
        const bool same = X11Fixture::waitFor([&] {
            now = x11.image(window);
            if (now.size() != expected.size())
                return false;
            for (const QRect &area : areas) {
                if (now.copy(area) != expected.copy(area))
                    return false;
            }
            return true;
        });
        if (!same) {
            QStringList where;
            for (const QRect &area : areas)
                where << difference(now, expected, area, name);
            *failure = where.join(QStringLiteral("; "));
        }
        return same;
    }

    static bool keeps(const X11Fixture &x11, xcb_window_t window, const QImage &expected, const QString &name, QString *failure)
    {
        return keeps(x11, window, expected, {expected.rect()}, name, failure);
    }

    //! \a element's extents in the window's coordinates.
    static std::optional<QRect> place(DrivenApp &driven, const AtspiDriver::Element &element)
    {
        const std::optional<QRect> onScreen = driven.atspi.extents(element);
        const std::optional<QRect> client = driven.x11.clientGeometry(driven.window);
        if (!onScreen || !client)
            return std::nullopt;
        return onScreen->translated(-client->topLeft());
    }

    //! The band of the window above the page: the menu bar, from its extents.
    static std::optional<QRect> menuBar(DrivenApp &driven, const QSize &window)
    {
        const std::optional<QRect> bar = place(driven, driven.atspi.waitFor(driven.app, QStringLiteral("menu bar"), {}));
        if (!bar)
            return std::nullopt;
        return QRect(0, 0, window.width(), bar->bottom() + 1);
    }

    //! Turns the wheel over \a point (window coordinates) and takes the pointer away again.
    static void scroll(DrivenApp &driven, QPoint point, int steps)
    {
        driven.x11.scrollAt(driven.x11.clientGeometry(driven.window).value_or(QRect()).topLeft() + point, steps);
        driven.x11.movePointerTo(pointerRest);
    }

    static bool press(DrivenApp &driven, const QString &button)
    {
        return driven.atspi.doAction(driven.atspi.waitFor(driven.app, QStringLiteral("push button"), button), QStringLiteral("Press"));
    }

    static bool pressAndWaitFor(DrivenApp &driven, const QString &button, const QString &step)
    {
        return press(driven, button) && driven.atspi.waitFor(driven.app, {}, step).isValid();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // What a desktop without a GPU driver gets, whatever the probe would say.
        qputenv("QT_QUICK_BACKEND", "software");
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(PrivateXdgFolders::use(*m_home));
    }

    // Setup's features page, the longest: scrolled, then Continue, Back, Back, as a user going
    // through setup and back to its start.
    void setupPagesLeaveNothingBehind()
    {
        DrivenApp driven;
        driven.x11.movePointerTo(pointerRest);
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {}), qPrintable(driven.atspi.error()));
        const X11Fixture &x11 = driven.x11;
        const xcb_window_t window = driven.window;
        const QStringList steps{QStringLiteral("Step 1 of 4"), QStringLiteral("Step 2 of 4"), QStringLiteral("Permission 1 of 1"),
                                QStringLiteral("Step 4 of 4")};

        // Each page as it first shows, unscrolled.
        QList<QImage> pages;
        QVERIFY(driven.atspi.waitFor(driven.app, {}, steps[0]).isValid());
        for (int page = 0; page < steps.size(); ++page) {
            if (page > 0)
                QVERIFY(pressAndWaitFor(driven, QStringLiteral("Continue"), steps[page]));
            pages << settled(x11, window);
            QVERIFY(!pages.last().isNull());
        }
        const std::optional<QRect> bar = menuBar(driven, pages[0].size());
        QVERIFY(bar);
        QVERIFY(pressAndWaitFor(driven, QStringLiteral("Back"), steps[2]));
        QVERIFY(pressAndWaitFor(driven, QStringLiteral("Back"), steps[1]));
        // The footer: from just above the buttons (20 below the divider) to the window's bottom.
        const std::optional<QRect> proceed = place(driven, driven.atspi.waitFor(driven.app, QStringLiteral("push button"), QStringLiteral("Continue")));
        QVERIFY(proceed);
        const QRect footer(0, proceed->top() - 12, pages[1].width(), pages[1].height() - proceed->top() + 12);

        QString failure;
        QVERIFY2(keeps(x11, window, pages[1], QStringLiteral("features"), &failure), qPrintable(failure));
        const QPoint middle(pages[1].width() / 2, (bar->bottom() + footer.top()) / 2);
        scroll(driven, middle, notches);
        QVERIFY2(X11Fixture::waitFor([&] { return x11.image(window) != pages[1]; }), "the features page did not scroll");
        QVERIFY2(keeps(x11, window, pages[1], {*bar, footer}, QStringLiteral("features-scrolled"), &failure), qPrintable(failure));

        QVERIFY(pressAndWaitFor(driven, QStringLiteral("Continue"), steps[2]));
        QVERIFY2(keeps(x11, window, pages[2], QStringLiteral("permissions"), &failure), qPrintable(failure));
        QVERIFY(pressAndWaitFor(driven, QStringLiteral("Back"), steps[1]));
        // A page left while scrolled comes back at its top, as it first showed.
        QVERIFY2(keeps(x11, window, pages[1], QStringLiteral("features-again"), &failure), qPrintable(failure));
        QVERIFY(pressAndWaitFor(driven, QStringLiteral("Back"), steps[0]));
        QVERIFY2(keeps(x11, window, pages[0], QStringLiteral("welcome"), &failure), qPrintable(failure));
        for (int page = 1; page < steps.size(); ++page)
            QVERIFY(pressAndWaitFor(driven, QStringLiteral("Continue"), steps[page]));
        QVERIFY2(keeps(x11, window, pages[3], QStringLiteral("ready"), &failure), qPrintable(failure));
    }

    void scrolledSectionKeepsTheMenuBarAndSidebar_data()
    {
        QTest::addColumn<QString>("section");

        QTest::newRow("dashboard") << QStringLiteral("Dashboard");
        QTest::newRow("window manager") << QStringLiteral("Window Manager");
        QTest::newRow("permissions") << QStringLiteral("Permissions");
        QTest::newRow("settings") << QStringLiteral("Settings");
    }

    void scrolledSectionKeepsTheMenuBarAndSidebar()
    {
        QFETCH(QString, section);
        {
            // Every module on that has no service of its own to wait for, so the pages are long.
            JsonFileDefaults defaults;
            defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("windowManagement"), QStringLiteral("windowSwitcher"),
                                                                   QStringLiteral("workspaces"), QStringLiteral("shelf"), QStringLiteral("vesk"),
                                                                   QStringLiteral("media")});
            // Gestures on: the window manager's page lists its swipe tables too.
            defaults.setBoolean(QStringLiteral("windowGestures.enabled.v1"), true);
            QVERIFY(defaults.synchronize());
        }
        DrivenApp driven;
        driven.x11.movePointerTo(pointerRest);
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        const X11Fixture &x11 = driven.x11;
        const xcb_window_t window = driven.window;

        const AtspiDriver::Element row = driven.atspi.waitFor(driven.app, QStringLiteral("list item"), section);
        QVERIFY(row.isValid());
        QVERIFY(driven.atspi.doAction(row, QStringLiteral("Press")));
        QVERIFY(AtspiDriver::waitUntil([&] { return driven.atspi.isSelected(row); }));
        const QImage unscrolled = settled(x11, window);
        QVERIFY(!unscrolled.isNull());
        const std::optional<QRect> bar = menuBar(driven, unscrolled.size());
        const std::optional<QRect> sections = place(driven, driven.atspi.find(driven.app, QStringLiteral("list"), QStringLiteral("Sections")));
        QVERIFY(bar && sections);
        const QRect sidebar(0, bar->bottom() + 1, sections->right() + 1, unscrolled.height() - bar->bottom() - 1);

        // In the page's left margin, where no tile of its own (a swipe table scrolls) takes the wheel.
        const QPoint middle(sidebar.right() + 14, unscrolled.height() / 2);
        scroll(driven, middle, notches);
        QVERIFY2(X11Fixture::waitFor([&] { return x11.image(window) != unscrolled; }), "the page did not scroll");
        QString failure;
        QVERIFY2(keeps(x11, window, unscrolled, {*bar, sidebar}, section + QStringLiteral("-scrolled"), &failure), qPrintable(failure));
        // Back to the top, a round of notches at a time, as a notch scrolls less in some styles.
        X11Fixture::waitFor(
            [&] {
                scroll(driven, middle, -notches);
                return settled(x11, window) == unscrolled;
            },
            std::chrono::seconds(30));
        QVERIFY2(keeps(x11, window, unscrolled, section + QStringLiteral("-back"), &failure), qPrintable(failure));
    }
};

QTEST_MAIN(ScrolledPagesX11Test)
#include "ScrolledPagesX11Test.moc"
