// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowPresenter.h"
#include "ManualScheduler.h"
#include "appwindows/QtWindowRegistry.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <memory>

namespace
{
// Runs MainWindowPresenter on real QWindow objects through QtWindowRegistry, to show that flags,
// role property, title and focus lead to the same choices as with fakes. The helper returns a
// window that is still hidden and belongs to the caller, so a test decides when it appears and
// when it goes. Focus comes from the window system through events and has to be waited for, while
// the presenter's follow-up runs when the test calls runPending().
std::unique_ptr<QWindow> makeWindow(const QString &title, Qt::WindowType type = Qt::Window, const char *role = nullptr)
{
    auto window = std::make_unique<QWindow>();
    window->setTitle(title);
    window->setFlags(type);
    if (role)
        window->setProperty(QtWindowRegistry::roleProperty, QString::fromLatin1(role));
    window->resize(200, 150);
    return window;
}
} // namespace

class QtWindowRegistryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void duplicatesOfRealWindowsAreClosedAroundTheKeyWindow()
    {
        QtWindowRegistry registry;
        ManualScheduler scheduler;
        MainWindowPresenter presenter(registry, scheduler);
        auto first = makeWindow(QStringLiteral("Tavikly"));
        auto second = makeWindow(QStringLiteral("Tavikly"));
        auto settings = makeWindow(QStringLiteral("Tavikly Settings"), Qt::Window, "settings");
        auto tool = makeWindow(QStringLiteral("Tavikly"), Qt::Tool);
        auto panel = makeWindow(QStringLiteral("Tavikly"), Qt::Window, "panel");
        for (QWindow *window : {first.get(), second.get(), settings.get(), tool.get(), panel.get()})
            window->show();
        second->requestActivate();
        // The key window decides which duplicate stays, so closing must wait until the focus has
        // really arrived.
        QTRY_COMPARE(QGuiApplication::focusWindow(), second.get());

        // Tool and panel share the title but are left out, by window type and by role. The
        // comparison also needs handle() to give equal pointers for the same window.
        QCOMPARE(presenter.applicationMainWindows(), (QList<AppWindowPtr>{registry.handle(first.get()), registry.handle(second.get())}));
        QVERIFY(registry.handle(second.get())->isKeyWindow());
        QVERIFY(registry.handle(second.get())->isMainWindow());

        QCOMPARE(presenter.closeDuplicateWindows(), registry.handle(second.get()));
        QVERIFY(!first->isVisible());
        QVERIFY(second->isVisible() && settings->isVisible() && tool->isVisible() && panel->isVisible());
    }

    void showMainWindowFrontsTheWindowTheOpenActionMade()
    {
        QtWindowRegistry registry;
        ManualScheduler scheduler;
        MainWindowPresenter presenter(registry, scheduler);
        std::unique_ptr<QWindow> opened;

        presenter.showMainWindow([&opened] { opened = makeWindow(QStringLiteral("Tavikly")); });
        QVERIFY(opened);
        QVERIFY(!opened->isVisible());
        // The open action only created the window; the follow-up is what shows and focuses it.
        scheduler.runPending();
        QVERIFY(opened->isVisible());
        QTRY_COMPARE(QGuiApplication::focusWindow(), opened.get());

        // Hidden again, the same window is shown again rather than a second one opened.
        opened->hide();
        bool openedAgain = false;
        presenter.showMainWindow([&openedAgain] { openedAgain = true; });
        QVERIFY(!openedAgain);
        // No runPending() is needed this time: an existing window, even a hidden one, is shown
        // within the call.
        QVERIFY(opened->isVisible());
    }
};

QTEST_MAIN(QtWindowRegistryTest)
#include "QtWindowRegistryTest.moc"
