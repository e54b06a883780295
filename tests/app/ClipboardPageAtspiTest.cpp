// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"

#include "defaults/JsonFileDefaults.h"
#include "ModelContainerFactory.h"
#include "objectstore/ModelContext.h"
#include "pasteboard/X11Pasteboard.h"

#include <QTemporaryDir>
#include <QTest>

namespace
{
const QString entryText = QStringLiteral("Entry put back by a double click");
} // namespace

// The clipboard page of the built application walked over AT-SPI: reached from the sidebar, a
// double click on a stored entry puts it on the clipboard, where another client reads it, and
// the page says so.
class ClipboardPageAtspiTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        JsonFileDefaults defaults;
        defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("clipboardHistory")});
        QVERIFY(defaults.synchronize());

        // The entry is stored as the application stores a copy: in its own store file, sealed
        // under the session keyring's clipboard key, which the application then reads.
        const auto container = ModelContainerFactory::make(false);
        ClipboardService clipboard(std::make_unique<ModelContext>(container), std::make_shared<ClipboardCryptoService>(),
                                   ClipboardRetentionPolicy::standard());
        clipboard.insert({ClipboardKind::text, entryText, std::nullopt, {}}, std::nullopt);
        QCOMPARE(clipboard.items().size(), 1);
    }

    void doubleClickPutsTheEntryOnTheClipboard()
    {
        X11Pasteboard reader;
        QVERIFY(reader.isAvailable());
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        const AtspiDriver::Element section = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Clipboard"));
        QVERIFY(section.isValid());
        QVERIFY(atspi.click(section));
        const AtspiDriver::Element row = atspi.waitFor(app, QStringLiteral("list item"), entryText);
        QVERIFY(row.isValid());
        // The newest entry is selected when the page shows.
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isSelected(row); }));
        QVERIFY(!atspi.find(app, {}, QStringLiteral("Copied to the clipboard")).isValid());

        QVERIFY(atspi.doubleClick(row));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Copied to the clipboard")).isValid());
        QVERIFY(AtspiDriver::waitUntil([&] { return reader.blockingData(QStringLiteral("UTF8_STRING")) == entryText.toUtf8(); }));
    }
};

QTEST_GUILESS_MAIN(ClipboardPageAtspiTest)
#include "ClipboardPageAtspiTest.moc"
