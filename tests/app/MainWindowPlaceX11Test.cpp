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
        return window != XCB_WINDOW_NONE && x11.title(window) == QLatin1String("Tavikly") ? window : XCB_WINDOW_NONE;
    }

    static QString id(xcb_window_t window) { return QStringLiteral("0x%1").arg(window, 0, 16); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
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
            QCOMPARE(runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id(window), QStringLiteral("-e"),
                                                    QStringLiteral("0,220,160,1250,760")}),
                     0);
            QVERIFY(X11Fixture::waitFor([&] { return x11.frame(window) != opened && x11.clientGeometry(window)->size() == QSize(1250, 760); }));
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
