// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "XTestKeyboard.h"

#include "defaults/JsonFileDefaults.h"

#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <X11/keysym.h>

namespace
{
const QString windowClass = QStringLiteral("TavikSwitcherClient");
} // namespace

// The running application with the switcher module on, past onboarding, over three test
// clients: a window's command link focuses it, and Alt-Tab typed through XTest cycles and
// focuses as a user's keys would. Selections are read over AT-SPI, focus from the window manager.
class SwitcherEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    static int openLink(const QString &link)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(TAVIKLY_LAUNCHER), {link});
        if (!second.waitForFinished(10000) || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    }

    static qint64 ownerPid(X11Fixture &x11, xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            x11.connection(), xcb_get_property(x11.connection(), 0, window, x11.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    //! The switcher card whose accessible name starts with \a title and a comma, showing; invalid when none.
    static AtspiDriver::Element card(const DrivenApp &driven, const AtspiDriver::Element &root, const QString &title, int depth = 0)
    {
        if (depth > 40)
            return {};
        for (const AtspiDriver::Element &child : driven.atspi.children(root)) {
            if (driven.atspi.name(child).startsWith(title + QStringLiteral(", ")) && driven.atspi.isShowing(child))
                return child;
            if (const AtspiDriver::Element found = card(driven, child, title, depth + 1); found.isValid())
                return found;
        }
        return {};
    }

    //! The panel's window among the application's, so a search does not walk the main window.
    static AtspiDriver::Element panel(const DrivenApp &driven)
    {
        for (const AtspiDriver::Element &window : driven.atspi.children(driven.app)) {
            if (driven.atspi.name(window) == QLatin1String("cmd-tab-panel"))
                return window;
        }
        return {};
    }

    static AtspiDriver::Element panelCard(const DrivenApp &driven, const QString &title)
    {
        const AtspiDriver::Element window = panel(driven);
        return window.isValid() ? card(driven, window, title) : AtspiDriver::Element{};
    }

    //! What the panel shows, for a failure's message: its cards' names, the selected one marked.
    static QString describePanel(const DrivenApp &driven)
    {
        const AtspiDriver::Element window = panel(driven);
        if (!window.isValid()) {
            QStringList windows;
            for (const AtspiDriver::Element &child : driven.atspi.children(driven.app))
                windows << driven.atspi.name(child);
            return QStringLiteral("no panel among: ") + windows.join(QStringLiteral(" | "));
        }
        QStringList cards;
        std::function<void(const AtspiDriver::Element &, int)> walk = [&](const AtspiDriver::Element &element, int depth) {
            for (const AtspiDriver::Element &child : driven.atspi.children(element)) {
                if (driven.atspi.roleName(child) == QLatin1String("push button"))
                    cards << driven.atspi.name(child) + (driven.atspi.isSelected(child) ? QStringLiteral(" [selected]") : QString())
                            + (driven.atspi.isShowing(child) ? QString() : QStringLiteral(" [hidden]"));
                if (depth < 40)
                    walk(child, depth + 1);
            }
        };
        walk(window, 0);
        return QStringLiteral("panel: ") + cards.join(QStringLiteral(" | "));
    }

    static bool selectedCard(const DrivenApp &driven, const QString &title)
    {
        return AtspiDriver::waitUntil([&] {
            const AtspiDriver::Element element = panelCard(driven, title);
            return element.isValid() && driven.atspi.isSelected(element);
        });
    }

    //! Pixels of the picture area of \a card as the screen shows it: the card without its insets
    //! and its title row (8 around the preview, 44 under it), a little further in for the
    //! selected card's growth and the preview's round corners.
    static QImage pictureOf(const DrivenApp &driven, const AtspiDriver::Element &card)
    {
        const std::optional<QRect> frame = driven.atspi.extents(card);
        if (!frame)
            return {};
        return driven.x11.image(driven.x11.root(), frame->adjusted(14, 14, -14, -14 - 44));
    }

    //! The share of \a picture's pixels near \a colour, in thousandths.
    static int permilleNear(const QImage &picture, QColor colour)
    {
        if (picture.isNull())
            return 0;
        int near = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                near += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                            + std::abs(pixel.blue() - colour.blue())
                        < 60;
            }
        }
        return int(qint64(near) * 1000 / (picture.width() * picture.height()));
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
        settings.setEnabledModules({ModuleID(QStringLiteral("windowSwitcher"))});
        settings.setAllowExternalURLCommands(true);
        settings.setWindowPreviewKind(WindowPreviewKind::icon);
        QVERIFY(defaults.synchronize());
    }

    void linkAndChordFocusWindows()
    {
        DrivenApp driven;
        // Three clients first, started oldest first; the application's window then comes on top.
        const QStringList titles{QStringLiteral("Switcher one"), QStringLiteral("Switcher two"), QStringLiteral("Notes #3 / ready? 100 percent")};
        std::vector<xcb_window_t> clients;
        for (int i = 0; i < titles.size(); ++i) {
            X11Fixture::TestClientOptions options;
            options.title = titles[i];
            options.className = windowClass;
            options.position = QPoint(60 + 200 * i, 80 + 60 * i);
            options.size = QSize(500, 360);
            clients.push_back(driven.x11.startTestClient(options));
            QVERIFY(clients.back() != XCB_WINDOW_NONE);
        }
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == driven.window; }));

        // The third client's command, its id percent-encoded as a link carries it. The link is
        // handled after the launch work, so the chord is registered once it has run.
        const xcb_window_t third = clients[2];
        const QString id = QStringLiteral("open-window.%1-%2-%3-%4")
                               .arg(ownerPid(driven.x11, third))
                               .arg(third)
                               .arg(windowClass, titles[2]);
        QCOMPARE(openLink(QStringLiteral("tavikly://command/") + QString::fromLatin1(QUrl::toPercentEncoding(id))), 0);
        QVERIFY2(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == third; }), "the link did not focus its window");

        // The catalogue now lists the third (focused through it) first, then front to back: the
        // second, then the first. Alt down, Tab, Tab: the third listed window, the first client.
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        const xcb_keycode_t alt = keyboard.keycode(XK_Alt_L);
        const xcb_keycode_t shift = keyboard.keycode(XK_Shift_L);
        const xcb_keycode_t tab = keyboard.keycode(XK_Tab);
        QVERIFY(alt && shift && tab);
        // Whatever happens, no modifier stays down for the tests that follow on this display.
        const auto releaseModifiers = qScopeGuard([&] {
            keyboard.release(shift);
            keyboard.release(alt);
            keyboard.sync();
        });
        keyboard.press(alt);
        keyboard.press(tab);
        keyboard.release(tab);
        keyboard.sync();
        QVERIFY2(selectedCard(driven, titles[1]), qPrintable(QStringLiteral("Alt-Tab selected no second window; ") + describePanel(driven)));
        keyboard.press(tab);
        keyboard.release(tab);
        keyboard.sync();
        QVERIFY2(selectedCard(driven, titles[0]), qPrintable(QStringLiteral("a second Tab did not move on; ") + describePanel(driven)));
        keyboard.release(alt);
        keyboard.sync();
        QVERIFY2(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == clients[0]; }), "releasing Alt focused no window");

        // The session has ended once its panel is gone (the focus is read back before that).
        QVERIFY2(AtspiDriver::waitUntil([&] { return !panelCard(driven, titles[0]).isValid(); }), "the panel stayed");

        // Now first, third, second: Alt-Shift-Tab selects the last, the second client.
        keyboard.press(alt);
        keyboard.press(shift);
        keyboard.press(tab);
        keyboard.release(tab);
        keyboard.sync();
        QVERIFY2(selectedCard(driven, titles[1]), qPrintable(QStringLiteral("Alt-Shift-Tab did not select the last window; ") + describePanel(driven)));
        keyboard.release(shift);
        keyboard.release(alt);
        keyboard.sync();
        QVERIFY2(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == clients[1]; }), "the reverse chord focused no window");
        QVERIFY2(AtspiDriver::waitUntil([&] { return !panelCard(driven, titles[1]).isValid(); }), "the panel stayed");

        // A card pressed over accessibility, as a screen reader does, is chosen as a click chooses it.
        keyboard.press(alt);
        keyboard.press(tab);
        keyboard.release(tab);
        keyboard.sync();
        QVERIFY2(AtspiDriver::waitUntil([&] { return panelCard(driven, titles[2]).isValid(); }), qPrintable(describePanel(driven)));
        QVERIFY(driven.atspi.doAction(panelCard(driven, titles[2]), QStringLiteral("Press")));
        QVERIFY2(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == third; }), "the pressed card focused no window");
        keyboard.release(alt);
        keyboard.sync();
    }

    // Windows under others, as they are most of the time: the panel pictures each as it is,
    // read from the screen (a terminal's background and text, never a flat frame nor the window
    // on top of it), and letting go of Alt focuses the one picked.
    void coveredWindowsShowTheirPicturesAndReleaseFocuses()
    {
        {
            // The module again, as the run before may have left the choice otherwise.
            JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            AppSettings settings(defaults);
            settings.setEnabledModules({ModuleID(QStringLiteral("windowSwitcher"))});
            settings.setWindowPreviewKind(WindowPreviewKind::stillThumbnail);
            QVERIFY(defaults.synchronize());
        }
        const auto iconsAgain = qScopeGuard([] {
            JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            AppSettings(defaults).setWindowPreviewKind(WindowPreviewKind::icon);
            defaults.synchronize();
        });
        const QColor background(0x20, 0x40, 0x80);
        const QColor text(0xf0, 0xe0, 0x40);
        // Apart from both, from white and black, and from the decorations' colours.
        const QColor cover(0x30, 0xc0, 0x30);

        DrivenApp driven;
        X11Fixture &x11 = driven.x11;
        const QStringList terminals{QStringLiteral("Terminal one"), QStringLiteral("Terminal two")};
        std::vector<xcb_window_t> covered;
        for (int i = 0; i < terminals.size(); ++i) {
            covered.push_back(x11.startXterm({QStringLiteral("-title"), terminals[i], QStringLiteral("-geometry"),
                                              QStringLiteral("60x20+%1+120").arg(80 + 620 * i), QStringLiteral("-bg"), background.name(),
                                              QStringLiteral("-fg"), text.name(), QStringLiteral("-fa"), QStringLiteral("Monospace"),
                                              QStringLiteral("-fs"), QStringLiteral("14"), QStringLiteral("-e"), QStringLiteral("sh"),
                                              QStringLiteral("-c"), QStringLiteral("yes 'WWWW MMMM ####' | head -n 30; exec sleep 600")}));
            QVERIFY(covered.back() != XCB_WINDOW_NONE);
        }
        const QString calculator = QStringLiteral("Switcher calc");
        covered.push_back(x11.startTitledClient(QStringLiteral("xcalc"), {QStringLiteral("-title"), calculator, QStringLiteral("-geometry"),
                                                                          QStringLiteral("+1350+120")},
                                                calculator));
        QVERIFY2(covered.back() != XCB_WINDOW_NONE, "xcalc (x11-apps) did not start");
        std::vector<xcb_window_t> covers;
        for (const xcb_window_t window : covered) {
            const QRect frame = *x11.frame(window);
            X11Fixture::TestClientOptions options;
            options.title = QStringLiteral("Cover %1").arg(covers.size() + 1);
            options.className = windowClass;
            options.position = frame.topLeft() - QPoint(20, 20);
            options.size = frame.size() + QSize(40, 40);
            options.fill = cover.rgb();
            const xcb_window_t above = x11.startTestClient(options);
            QVERIFY(above != XCB_WINDOW_NONE);
            QVERIFY(X11Fixture::waitFor([&] { return x11.isStackedAbove(above, window); }));
            covers.push_back(above);
        }
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        QVERIFY(X11Fixture::waitFor([&] { return x11.activeWindow() == driven.window; }));

        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        const xcb_keycode_t alt = keyboard.keycode(XK_Alt_L);
        const xcb_keycode_t tab = keyboard.keycode(XK_Tab);
        QVERIFY(alt && tab);
        const auto releaseAlt = qScopeGuard([&] {
            keyboard.release(alt);
            keyboard.sync();
        });
        // The chord is registered by the launch work, which can end after the window shows: Alt-Tab
        // is typed again, Alt let go in between, until the panel comes.
        const bool panelShown = X11Fixture::waitFor(
            [&] {
                keyboard.press(alt);
                keyboard.press(tab);
                keyboard.release(tab);
                keyboard.sync();
                if (AtspiDriver::waitUntil([&] { return panel(driven).isValid(); }, std::chrono::seconds(2)))
                    return true;
                keyboard.release(alt);
                keyboard.sync();
                return false;
            },
            std::chrono::seconds(30));
        QVERIFY2(panelShown, qPrintable(describePanel(driven)));

        for (const QString &terminal : terminals) {
            int backgroundShare = 0, textShare = 0, coverShare = 0;
            const bool pictured = AtspiDriver::waitUntil([&] {
                const QImage picture = pictureOf(driven, panelCard(driven, terminal));
                backgroundShare = permilleNear(picture, background);
                textShare = permilleNear(picture, text);
                coverShare = permilleNear(picture, cover);
                return backgroundShare > 250 && textShare >= 2;
            });
            QVERIFY2(pictured, qPrintable(QStringLiteral("%1's card: %2 ‰ its background, %3 ‰ its text")
                                              .arg(terminal)
                                              .arg(backgroundShare)
                                              .arg(textShare)));
            QCOMPARE(coverShare, 0);
        }
        // The calculator's own faces: its white keys and their black labels.
        int whiteShare = 0, blackShare = 0;
        const bool calculatorPictured = AtspiDriver::waitUntil([&] {
            const QImage picture = pictureOf(driven, panelCard(driven, calculator));
            whiteShare = permilleNear(picture, Qt::white);
            blackShare = permilleNear(picture, Qt::black);
            return whiteShare > 100 && blackShare > 5;
        });
        QVERIFY2(calculatorPictured, qPrintable(QStringLiteral("the calculator's card: %1 ‰ white, %2 ‰ black").arg(whiteShare).arg(blackShare)));
        QCOMPARE(permilleNear(pictureOf(driven, panelCard(driven, calculator)), cover), 0);

        // Tab on to the calculator, each Tab once the one before has moved the selection, then let go.
        for (int i = 0; i < 10 && !driven.atspi.isSelected(panelCard(driven, calculator)); ++i) {
            const QString before = describePanel(driven);
            keyboard.press(tab);
            keyboard.release(tab);
            keyboard.sync();
            QVERIFY2(AtspiDriver::waitUntil([&] { return describePanel(driven) != before; }), qPrintable(before));
        }
        QVERIFY2(selectedCard(driven, calculator), qPrintable(describePanel(driven)));
        keyboard.release(alt);
        keyboard.sync();
        QVERIFY2(X11Fixture::waitFor([&] { return x11.activeWindow() == covered[2]; }), "releasing Alt did not focus the calculator");
        // And it comes out from under its cover.
        QVERIFY(X11Fixture::waitFor([&] { return x11.isStackedAbove(covered[2], covers[2]); }));
    }
};

QTEST_MAIN(SwitcherEndToEndTest)
#include "SwitcherEndToEndTest.moc"
