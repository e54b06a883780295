// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"

#include "defaults/JsonFileDefaults.h"

#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace
{
const QString shellName = QStringLiteral("tavik-notch-shell");
const QByteArray stripName = QByteArrayLiteral("tavik-notch-hover-strip");

//! The strip standing in for the hidden notch among the root's windows, found by its name.
xcb_window_t findStrip(const X11Fixture &x11)
{
    xcb_connection_t *c = x11.connection();
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, x11.root()), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        xcb_get_property_reply_t *name = xcb_get_property_reply(
            c, xcb_get_property(c, false, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 16), nullptr);
        if (name && QByteArray(static_cast<const char *>(xcb_get_property_value(name)), xcb_get_property_value_length(name)) == stripName)
            found = children[i];
        std::free(name);
    }
    std::free(tree);
    return found;
}

//! Where \a window stands, in root coordinates.
QRect geometry(const X11Fixture &x11, xcb_window_t window)
{
    xcb_connection_t *c = x11.connection();
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const QRect rect = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
    std::free(reply);
    return rect;
}
} // namespace

// The running application with "Displays without a notch: Hide until hover or media": at rest no
// notch shows; the pointer at the top centre brings it out, as the pointer over the resting notch
// does, and away it hides again; clicks beside that place, and on it once the notch is out, are
// not taken from the windows beneath.
class NotchHiddenRestEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    static AtspiDriver::Element shell(const DrivenApp &driven)
    {
        for (const AtspiDriver::Element &window : driven.atspi.children(driven.app)) {
            if (driven.atspi.name(window) == shellName)
                return window;
        }
        return {};
    }

    static bool showing(const DrivenApp &driven, const QString &name)
    {
        const AtspiDriver::Element window = shell(driven);
        return window.isValid() && driven.atspi.find(window, QString(), name).isValid();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("vesk"))});
        settings.setVeskPresentationMode(VeskPresentationMode::persistent);
        settings.setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover);
        QVERIFY(defaults.synchronize());
    }

    void thePointerAtTheTopCentreBringsTheHiddenNotchOut()
    {
        DrivenApp driven;
        // A window across the top centre, to see clicks beside the notch's place reach it.
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Beneath the notch");
        options.position = QPoint(600, 0);
        options.size = QSize(700, 400);
        options.printButtons = true;
        const xcb_window_t beneath = driven.x11.startTestClient(options);
        QVERIFY(beneath != XCB_WINDOW_NONE);
        const QRect client = *driven.x11.clientGeometry(beneath);
        driven.x11.movePointerTo(QPoint(960, 800));
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));

        // At rest: nothing drawn, only the strip where the resting notch would stand, 185 wide at
        // the top centre of the primary monitor.
        xcb_window_t strip = XCB_WINDOW_NONE;
        QVERIFY2(X11Fixture::waitFor([&] { return (strip = findStrip(driven.x11)) != XCB_WINDOW_NONE && driven.x11.isViewable(strip); }),
                 "no strip stands in for the hidden notch");
        const QRect place = geometry(driven.x11, strip);
        QCOMPARE(place.width(), 185);
        QCOMPARE(place.top(), 0);
        QCOMPARE(2 * place.x() + place.width(), 1920 + 1);
        QVERIFY(!showing(driven, QStringLiteral("Open Tavikly Notch")));

        // Beside it, the window beneath takes the click.
        const QPoint beside(place.left() - 12, std::max(client.top() + 4, place.center().y()));
        QVERIFY(client.contains(beside));
        QVERIFY(driven.x11.movePointerOnto(beside, beneath));
        driven.x11.clickAt(beside);
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.printedLines(beneath).size() == 1; }));
        QCOMPARE(driven.x11.printedLines(beneath).constLast(),
                 QStringLiteral("button 1 %1 %2").arg(beside.x() - client.x()).arg(beside.y() - client.y()));

        // The pointer at the top centre: the hover preview, and the strip gives way to it.
        driven.x11.movePointerTo(QPoint(960, 6));
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-hover-preview")); }),
                 qPrintable(QStringLiteral("the pointer at the top centre did not bring the notch out (strip up: %1, panel: %2, under pointer: %3, strip %4)")
                                .arg(driven.x11.isViewable(strip)).arg(driven.x11.findWindowByTitle(shellName)).arg(driven.x11.windowUnderPointer()).arg(strip)));
        QVERIFY2(X11Fixture::waitFor([&] { return !driven.x11.isViewable(strip); }), "the strip stayed over the notch");
        const xcb_window_t panel = driven.x11.findWindowByTitle(shellName);
        QVERIFY(panel != XCB_WINDOW_NONE);
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.windowUnderPointer() != strip; }));

        // Away: hidden again, and the strip back.
        driven.x11.movePointerTo(QPoint(960, 800));
        QVERIFY2(AtspiDriver::waitUntil([&] { return !showing(driven, QStringLiteral("tavik-notch-hover-preview")); }),
                 "the notch stayed out after the pointer left");
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.isViewable(strip); }));

        // A second time, and a click on it pins it, as on the resting notch.
        driven.x11.movePointerTo(QPoint(960, 6));
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-hover-preview")); }));
        QVERIFY(X11Fixture::waitFor([&] { return !driven.x11.isViewable(strip); }));
        driven.x11.clickAt(QPoint(960, 6));
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-expanded")); }), "the click did not pin the notch");
        QCOMPARE(driven.x11.printedLines(beneath).size(), 1);
    }
};

QTEST_MAIN(NotchHiddenRestEndToEndTest)
#include "NotchHiddenRestEndToEndTest.moc"
