// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityReaders.h"

#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"

#include <QTest>

using namespace AccessibilityReaders;

// The accessibility layer against real windows under openbox, checked through the fixture.
class X11AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void roleFollowsTheWindowType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("role");
        QTest::addColumn<qint64>("layer");
        QTest::newRow("normal") << "normal" << "AXWindow" << qint64(0);
        QTest::newRow("dialog") << "dialog" << "AXWindow" << qint64(0);
        QTest::newRow("utility") << "utility" << "AXUnknown" << qint64(3);
        QTest::newRow("dock") << "dock" << "AXUnknown" << qint64(20);
    }

    void roleFollowsTheWindowType()
    {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(qint64, layer);
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Typed ✓ ") + type;
        options.type = type;
        options.position = QPoint(60, 80);
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        X11Accessibility ax;
        const auto list = ax.windowList();
        QVERIFY(list);
        const auto entry = std::find_if(list->begin(), list->end(), [&](const WindowListEntry &e) { return e.number == qint64(window); });
        QVERIFY(entry != list->end());
        QCOMPARE(entry->layer, std::optional(layer));
        QCOMPARE(entry->name, std::optional(options.title));
        QVERIFY(entry->ownerPID.has_value());

        const AXElement element{AXElement::Kind::window, qint32(*entry->ownerPID), window};
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXRole")), std::optional(role));
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXTitle")), std::optional(options.title));
        QCOMPARE(axBoolAttribute(ax, element, QStringLiteral("AXFullScreen")), std::optional(false));
        QCOMPARE(axBoolAttribute(ax, element, QStringLiteral("AXMinimized")), std::optional(false));
        // There is no enhanced user interface on X11.
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(ax.createApplication(element.processIdentifier), QStringLiteral("AXEnhancedUserInterface"), value),
                 AXError::attributeUnsupported);
    }

    void applicationsAndTheirWindows()
    {
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Older");
        options.className = QStringLiteral("TavikPair");
        options.instance = QStringLiteral("pair");
        options.position = QPoint(100, 100);
        options.size = QSize(400, 300);
        const xcb_window_t older = x11.startTestClient(options);
        options.title = QStringLiteral("Newer");
        options.position = QPoint(700, 100);
        const xcb_window_t newer = x11.startTestClient(options);
        QVERIFY(older != XCB_WINDOW_NONE && newer != XCB_WINDOW_NONE);
        QVERIFY(X11Fixture::waitFor([&] { return x11.activeWindow() == newer; }));

        X11Accessibility ax;
        QVERIFY(ax.isProcessTrusted());
        const auto front = ax.frontmostApplication();
        QVERIFY(front);
        QCOMPARE(front->bundleIdentifier, std::optional(QStringLiteral("TavikPair")));
        QVERIFY(front->isRegular);
        QCOMPARE(ax.runningApplication(front->processIdentifier), front);

        const AXElement app = ax.createApplication(front->processIdentifier);
        const auto focused = copyElementAttribute(ax, app, QStringLiteral("AXFocusedWindow"));
        QVERIFY(focused);
        QCOMPARE(focused->window, quint64(newer));

        // The outer frame, decorations included, relative to the primary monitor.
        const auto position = copyPointAttribute(ax, *focused, QStringLiteral("AXPosition"));
        const auto size = copySizeAttribute(ax, *focused, QStringLiteral("AXSize"));
        QVERIFY(position && size);
        const QRect frame = *x11.frame(newer);
        QCOMPARE(*position, (Point{double(frame.x()), double(frame.y())}));
        QCOMPARE(*size, (Size{double(frame.width()), double(frame.height())}));
        QCOMPARE(ax.sizeIncrement(*focused), (Size{1, 1}));

        // A process without windows that no longer runs has no element.
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(ax.createApplication(999999), QStringLiteral("AXWindows"), value), AXError::invalidUIElement);
        QCOMPARE(ax.runningApplication(999999), std::nullopt);
        // A window that has gone reads as an invalid element.
        x11.stopClients();
        QCOMPARE(ax.copyAttributeValue(*focused, QStringLiteral("AXRole"), value), AXError::invalidUIElement);
    }

    void activationsAreAnnounced()
    {
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("First");
        const xcb_window_t first = x11.startTestClient(options);
        QVERIFY(first != XCB_WINDOW_NONE);
        // Only the second activation is the one under test: let the first one settle before the
        // layer starts listening.
        QVERIFY(X11Fixture::waitFor([&] { return x11.activeWindow() == first; }));
        X11Accessibility ax;
        QList<RunningApplication> activated;
        connect(&ax, &Accessibility::applicationActivated, this, [&](const RunningApplication &app) { activated.append(app); });
        options.title = QStringLiteral("Second");
        const xcb_window_t second = x11.startTestClient(options);
        QVERIFY(second != XCB_WINDOW_NONE);
        QVERIFY(X11Fixture::waitFor([&] { return x11.activeWindow() == second; }));
        QTRY_VERIFY_WITH_TIMEOUT(!activated.isEmpty() && activated.last() == ax.frontmostApplication(), 5000);
        QCOMPARE(activated.size(), 1);
    }
};

QTEST_MAIN(X11AccessibilityTest)
#include "X11AccessibilityTest.moc"
