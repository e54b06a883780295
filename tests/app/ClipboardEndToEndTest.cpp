// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "ClipboardCryptoService.h"
#include "ClipboardPayload.h"
#include "ClipboardRecord.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"
#include "keychain/SecretServiceStore.h"
#include "ModelContainerFactory.h"
#include "objectstore/ModelContext.h"
#include "pasteboard/X11Pasteboard.h"
#include "xcb/XcbDisplay.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The clipboard history of the running application, as a user meets it: copies made in another
// program are captured while "Encrypted Clipboard" runs with monitoring on, a command link of
// another process puts an older entry back, which a further client reads; turned off through the
// settings switch, capture stops. The test reads the store file and opens entries with the key
// the application keeps in the session's keyring.
class ClipboardEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_offers;
    int m_offerCount = 0;

    //! Runs `tavikly LINK` as a second process; its exit code, or -1 when it did not end.
    static int openLink(const QString &link)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(TAVIKLY_LAUNCHER), {link});
        if (!second.waitForFinished(10000) || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    }

    //! Another program copies \a text: a test client takes CLIPBOARD with it.
    bool copyInAnotherProgram(X11Fixture &x11, const QByteArray &text)
    {
        const QString path = m_offers.filePath(QStringLiteral("offer-%1").arg(++m_offerCount));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
        file.close();
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Copy source %1").arg(m_offerCount);
        options.instance = QStringLiteral("copysource");
        options.className = QStringLiteral("TavikCopySource");
        options.clipboardOffers = {{QStringLiteral("UTF8_STRING"), path}};
        // Small and in the corner below the main window, so the clicks on it are never covered.
        options.size = QSize(160, 60);
        options.position = QPoint(0, 940);
        return x11.startTestClient(options) != XCB_WINDOW_NONE;
    }

    //! The stored entries, newest first, each opened with the application's key.
    static QList<std::pair<QUuid, QString>> storedEntries(const ClipboardCryptoService &crypto)
    {
        QList<std::pair<QUuid, QString>> entries;
        try {
            ModelContext context(ModelContainerFactory::make(false));
            for (const auto &record : context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst()))
                entries.append({record->id(), crypto.open(record->encryptedPayload()).plainText.value_or(QString())});
        } catch (const std::exception &) {
            // The application may be writing: the next poll reads again.
        }
        return entries;
    }

    static std::optional<QUuid> entryWithText(const ClipboardCryptoService &crypto, const QString &text)
    {
        for (const auto &[id, plainText] : storedEntries(crypto)) {
            if (plainText == text)
                return id;
        }
        return std::nullopt;
    }

    //! One turn of the mouse wheel down at \a position, through XTest.
    static void scrollDown(QPoint position)
    {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(position.x()), QString::number(position.y()),
                                                      QStringLiteral("click"), QStringLiteral("5")});
    }

    static bool storedMonitoringSetting()
    {
        JsonFileDefaults defaults(JsonFileDefaults::standardPath(), JsonFileDefaults::Access::readOnly);
        return AppSettings(defaults).clipboardMonitoringEnabled();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, real windows and the keyring, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("clipboardHistory"))});
        settings.setClipboardMonitoringEnabled(true);
        settings.setAllowExternalURLCommands(true);
        QVERIFY(defaults.synchronize());
    }

    void copiesComeBackByLinkAndStopWithTheSwitch()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        X11Fixture &x11 = driven.x11;
        // The application has made its key by now (before its window); the test reads it too.
        std::unique_ptr<ClipboardCryptoService> crypto;
        SecretServiceStore keyring;
        QVERIFY(X11Fixture::waitFor([&] {
            try {
                crypto = std::make_unique<ClipboardCryptoService>(keyring);
                return true;
            } catch (const std::exception &) {
                return false;
            }
        }));

        // Two copies in other programs become two entries.
        QVERIFY(copyInAnotherProgram(x11, "first copy"));
        std::optional<QUuid> first;
        QVERIFY2(X11Fixture::waitFor([&] { return (first = entryWithText(*crypto, QStringLiteral("first copy"))).has_value(); },
                                     std::chrono::seconds(10)),
                 "the first copy was not captured");
        QVERIFY(copyInAnotherProgram(x11, "second copy"));
        QVERIFY2(X11Fixture::waitFor([&] { return entryWithText(*crypto, QStringLiteral("second copy")).has_value(); },
                                     std::chrono::seconds(10)),
                 "the second copy was not captured");

        // The older entry's command link puts it back on the clipboard; another client reads it.
        X11Pasteboard reader{XcbDisplay()};
        QCOMPARE(openLink(QStringLiteral("tavikly://command/clipboard.") + first->toString(QUuid::WithoutBraces).toUpper()), 0);
        const auto readBack = [&reader] { return reader.blockingData(QStringLiteral("UTF8_STRING")).value_or(QByteArrayLiteral("nothing")); };
        QVERIFY2(X11Fixture::waitFor([&] { return readBack() == QByteArrayLiteral("first copy"); }, std::chrono::seconds(10)),
                 qPrintable(QStringLiteral("the link did not put the entry back; the clipboard holds ") + QString::fromUtf8(readBack())
                            + QStringLiteral(" offered as ") + reader.blockingTypes().join(u',')));
        // Putting it back is no new copy.
        QCOMPARE(storedEntries(*crypto).size(), 2);

        // Settings → "Monitor clipboard changes" off: later copies are not captured.
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element settingsRow = atspi.waitFor(driven.app, QStringLiteral("list item"), QStringLiteral("Settings"));
        QVERIFY(settingsRow.isValid());
        QVERIFY(atspi.click(settingsRow));
        // The section is below the fold: the wheel scrolls the form until its switch shows.
        const AtspiDriver::Element heading = atspi.waitFor(driven.app, QStringLiteral("heading"), QStringLiteral("General"));
        QVERIFY(heading.isValid());
        const QPoint overForm = heading.isValid() ? atspi.extents(heading).value_or(QRect()).center() + QPoint(200, 100) : QPoint();
        AtspiDriver::Element monitoring;
        const QRect window = atspi.extents(atspi.children(driven.app).value(0)).value_or(QRect());
        // Scrolled on until the switch is well inside the window; past that the form stops with it still in.
        const auto wellInside = [&] {
            const std::optional<QRect> frame = atspi.extents(monitoring);
            return frame && frame->center().y() < window.bottom() - 120;
        };
        AtspiDriver::waitUntil([&] {
            // The switch, not the label beside it, which reads the same.
            monitoring = atspi.find(driven.app, QStringLiteral("check box"), QStringLiteral("Monitor clipboard changes"));
            if (!monitoring.isValid() || !wellInside())
                scrollDown(overForm);
            return monitoring.isValid() && wellInside();
        });
        QVERIFY2(monitoring.isValid(), "the clipboard's settings section is not shown");
        // The wheel may still carry the form on: the switch is clicked once it has come to rest.
        std::optional<QRect> last;
        int steadyReads = 0;
        QVERIFY2(AtspiDriver::waitUntil([&] {
                     const std::optional<QRect> now = atspi.extents(monitoring);
                     steadyReads = now && now == last ? steadyReads + 1 : 0;
                     last = now;
                     return steadyReads >= 3 && wellInside();
                 }),
                 "the switch did not come to rest inside the window");
        QVERIFY(atspi.click(monitoring));
        QVERIFY(X11Fixture::waitFor([] { return !storedMonitoringSetting(); }));
        QVERIFY(copyInAnotherProgram(x11, "copied while paused"));
        // Two questions the application answers from its loop: by then it has taken the copy's notice
        // too, before the switch is turned on again.
        QVERIFY(!atspi.name(monitoring).isEmpty());
        QVERIFY(!atspi.name(monitoring).isEmpty());

        // On again: the next copy is captured, and the one made while paused never was.
        QVERIFY(atspi.click(monitoring));
        QVERIFY(X11Fixture::waitFor([] { return storedMonitoringSetting(); }));
        QVERIFY(copyInAnotherProgram(x11, "copied after resuming"));
        QVERIFY2(X11Fixture::waitFor([&] { return entryWithText(*crypto, QStringLiteral("copied after resuming")).has_value(); },
                                     std::chrono::seconds(10)),
                 "the copy after resuming was not captured");
        QVERIFY(!entryWithText(*crypto, QStringLiteral("copied while paused")));
        QCOMPARE(storedEntries(*crypto).size(), 3);
    }
};

QTEST_MAIN(ClipboardEndToEndTest)
#include "ClipboardEndToEndTest.moc"
