// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Fixture.h"
#include "PrivateXdgFolders.h"
#include "RunProgram.h"

#include <QTemporaryDir>
#include <QTest>

// Where the main window comes back, with the real application under openbox: where it was
// closed when it opens again, and where the last run left it when the application starts again,
// but only once onboarding is complete.
class MainWindowPlaceX11Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    //! Starts the application with \a option; its main window, or none.
    static xcb_window_t startTavikly(X11Fixture &x11, const QString &option)
    {
        const xcb_window_t window = x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {option});
        return window != XCB_WINDOW_NONE && x11.title(window) == QLatin1String("Tavikly") ? window : xcb_window_t(XCB_WINDOW_NONE);
    }

    static QString id(xcb_window_t window) { return QStringLiteral("0x%1").arg(window, 0, 16); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
    }

    void firstWindowOpensWhollyOnThePointersMonitor_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::newRow("first monitor, bottom right corner") << QPoint(1915, 1075);
        QTest::newRow("second monitor") << QPoint(2500, 900);
    }

    void firstWindowOpensWhollyOnThePointersMonitor()
    {
        QFETCH(QPoint, pointer);
        X11Fixture x11;
        x11.movePointerTo(pointer);
        const xcb_window_t window = startTavikly(x11, QStringLiteral("--force-setup"));
        QVERIFY(window != XCB_WINDOW_NONE);
        const QList<X11Fixture::Monitor> monitors = x11.monitors();
        const auto holding = std::find_if(monitors.cbegin(), monitors.cend(), [&](const X11Fixture::Monitor &m) { return m.geometry.contains(pointer); });
        QVERIFY(holding != monitors.cend());
        QVERIFY(X11Fixture::waitFor([&] { return x11.frameExtents(window) && holding->geometry.contains(*x11.frame(window)); }));
        QCOMPARE(x11.clientGeometry(window)->size(), QSize(1100, 720));
    }

    void keptPlaceOffTheScreensComesBackWhollyOnOne()
    {
        // A place kept by an earlier run that now hangs off the bottom of the first monitor.
        int left = 0;
        {
            X11Fixture x11;
            const xcb_window_t window = startTavikly(x11, QStringLiteral("--skip-onboarding"));
            QVERIFY(window != XCB_WINDOW_NONE);
            QCOMPARE(runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id(window), QStringLiteral("-e"),
                                                    QStringLiteral("0,600,700,1100,720")}),
                     0);
            QVERIFY(X11Fixture::waitFor([&] { return x11.frame(window)->y() > 600 && x11.frame(window)->x() > 500; }));
            left = x11.frame(window)->x();
            x11.sendToRoot(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
            QVERIFY(X11Fixture::waitFor([&] { return !x11.isViewable(window); }));
        }
        X11Fixture x11;
        const xcb_window_t window = startTavikly(x11, QStringLiteral("--skip-onboarding"));
        QVERIFY(window != XCB_WINDOW_NONE);
        const QRect first = x11.monitors().first().geometry;
        QVERIFY2(X11Fixture::waitFor([&] { return x11.frameExtents(window) && first.contains(*x11.frame(window)); }),
                 qPrintable(QStringLiteral("%1,%2").arg(x11.frame(window)->x()).arg(x11.frame(window)->bottom())));
        // Moved the least way: its left edge stays.
        QCOMPARE(x11.frame(window)->x(), left);
    }

    void windowComesBackWhereItWas()
    {
        QRect placed;
        {
            X11Fixture x11;
            const xcb_window_t window = startTavikly(x11, QStringLiteral("--skip-onboarding"));
            QVERIFY(window != XCB_WINDOW_NONE);
            const QRect opened = *x11.frame(window);

            // Moved and resized by the user (here through the window manager, as a pager would).
            // The window may still be taking its first place: asked again until it stays.
            const auto resized = [&] { return x11.frame(window) != opened && x11.clientGeometry(window)->size() == QSize(1250, 760); };
            for (int attempt = 0; attempt < 5 && !resized(); ++attempt) {
                QCOMPARE(runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id(window), QStringLiteral("-e"),
                                                        QStringLiteral("0,220,160,1250,760")}),
                         0);
                (void)X11Fixture::waitFor(resized);
            }
            QVERIFY(resized());
            placed = *x11.frame(window);

            // Closed, then opened again by starting the application again without links.
            x11.sendToRoot(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
            QVERIFY(X11Fixture::waitFor([&] { return !x11.isViewable(window); }));
            QCOMPARE(runProgram(QStringLiteral(TAVIKLY_LAUNCHER), {}), 0);
            QVERIFY(X11Fixture::waitFor([&] { return x11.isViewable(window) && x11.frameExtents(window); }));
            QVERIFY(X11Fixture::waitFor([&] { return x11.frame(window) == placed; }));
        }
        {
            // The next run starts where this one ended.
            X11Fixture x11;
            const xcb_window_t window = startTavikly(x11, QStringLiteral("--skip-onboarding"));
            QVERIFY(window != XCB_WINDOW_NONE);
            QVERIFY2(X11Fixture::waitFor([&] { return x11.frame(window) == placed; }), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                                      .arg(x11.frame(window)->x())
                                                                                                      .arg(x11.frame(window)->y())
                                                                                                      .arg(x11.frame(window)->width())
                                                                                                      .arg(x11.frame(window)->height())));
        }
        {
            // Back in onboarding, the last place is not used.
            X11Fixture x11;
            const xcb_window_t window = startTavikly(x11, QStringLiteral("--force-setup"));
            QVERIFY(window != XCB_WINDOW_NONE);
            QCOMPARE(x11.clientGeometry(window)->size(), QSize(1100, 720));
            QVERIFY(x11.frame(window)->topLeft() != placed.topLeft());
        }
    }
};

QTEST_MAIN(MainWindowPlaceX11Test)
#include "MainWindowPlaceX11Test.moc"
