// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "ShelfItem.h"
#include "ShelfService.h"
#include "StoredShelfItem.h"

#include "defaults/JsonFileDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The shelf page of the built application walked over AT-SPI: reached from the sidebar, a file
// kept on the shelf from an earlier run is listed with its buttons, pinned and removed, and what
// the page did is what the shelf keeps.
class ShelfPageAtspiTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        QFile file(m_files.filePath(QStringLiteral("report.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        JsonFileDefaults defaults;
        defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("shelf")});
        defaults.setData(ShelfService::storageKey, ShelfItem::encodeList({storedShelfFile(file.fileName())}).value());
        QVERIFY(defaults.synchronize());
    }

    void pinAndRemoveFromThePage()
    {
        {
            DrivenApp driven;
            QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
            AtspiDriver &atspi = driven.atspi;
            const AtspiDriver::Element app = driven.app;

            const AtspiDriver::Element section = atspi.waitFor(app, QStringLiteral("list item"), QStringLiteral("Shelf"));
            QVERIFY(section.isValid());
            QVERIFY(atspi.click(section));
            QVERIFY(atspi.waitFor(app, QStringLiteral("heading"), QStringLiteral("Shelf")).isValid());
            QVERIFY(atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Add File")).isValid());
            QVERIFY(atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Reveal")).isValid());
            QVERIFY(atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Copy Path")).isValid());

            // Pressed as assistive technologies press: the pin's name follows its state.
            const AtspiDriver::Element pin = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Pin"));
            QVERIFY(pin.isValid());
            QVERIFY(atspi.doAction(pin, QStringLiteral("Press")));
            QVERIFY(atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Unpin")).isValid());

            const AtspiDriver::Element remove = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Remove"));
            QVERIFY(remove.isValid());
            QVERIFY(atspi.click(remove));
            QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Shelf Empty")).isValid());
        }
        // What the shelf kept for the next start.
        JsonFileDefaults defaults;
        const std::optional<QByteArray> stored = defaults.data(ShelfService::storageKey);
        QVERIFY(stored);
        QCOMPARE(*stored, QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(ShelfPageAtspiTest)
#include "ShelfPageAtspiTest.moc"
