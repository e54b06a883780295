// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "StoredClipboardEntries.h"

#include "defaults/JsonFileDefaults.h"
#include "pasteboard/X11Pasteboard.h"
#include "xcb/XcbDisplay.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace
{
const QString entryText = QStringLiteral("Entry put back by a double click");
} // namespace

// The clipboard page of the built application walked over AT-SPI: reached from the sidebar, a
// double click on a stored entry puts it on the clipboard, where another client reads it, and
// the page says so; its Paste button types the entry into the terminal the user came from; its
// Add to Shelf button puts the entry on the shelf, which keeps it across a restart and lists it
// by its text and kind.
class ClipboardPageAtspiTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    //! The titles of the shelf the application stored, as its next start reads them.
    static QStringList storedShelfTitles()
    {
        const JsonFileDefaults stored(JsonFileDefaults::standardPath(), JsonFileDefaults::Access::readOnly);
        QStringList titles;
        for (const QJsonValue &item : QJsonDocument::fromJson(stored.data(QStringLiteral("shelf.items.v1")).value_or(QByteArray())).array())
            titles.append(item[QStringLiteral("title")].toString());
        return titles;
    }

    //! The values of the shelf the application stored (a clipboard entry's: its id).
    static QStringList storedShelfValues()
    {
        const JsonFileDefaults stored(JsonFileDefaults::standardPath(), JsonFileDefaults::Access::readOnly);
        QStringList values;
        for (const QJsonValue &item : QJsonDocument::fromJson(stored.data(QStringLiteral("shelf.items.v1")).value_or(QByteArray())).array())
            values.append(item[QStringLiteral("value")].toString());
        return values;
    }

    //! Tavikly started past setup, its Clipboard section opened from the sidebar, and the stored
    //! entry's row once the page has selected it (the newest entry is selected when the page shows).
    static AtspiDriver::Element openEntry(DrivenApp &driven)
    {
        if (!driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")})) {
            qWarning() << driven.atspi.error();
            return {};
        }
        const AtspiDriver::Element section = driven.atspi.waitFor(driven.app, QStringLiteral("list item"), QStringLiteral("Clipboard"));
        if (!section.isValid() || !driven.atspi.click(section))
            return {};
        const AtspiDriver::Element row = driven.atspi.waitFor(driven.app, QStringLiteral("list item"), entryText);
        if (!row.isValid() || !AtspiDriver::waitUntil([&] { return driven.atspi.isSelected(row); }))
            return {};
        return row;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // The entry is stored as the application stores a copy, which the application then reads.
        QVERIFY(storeClipboardEntries({entryText}));
    }

    void doubleClickPutsTheEntryOnTheClipboard()
    {
        X11Pasteboard reader{XcbDisplay()};
        QVERIFY(reader.isAvailable());
        DrivenApp driven;
        const AtspiDriver::Element row = openEntry(driven);
        QVERIFY(row.isValid());
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;
        QVERIFY(!atspi.find(app, {}, QStringLiteral("Copied to the clipboard")).isValid());

        QVERIFY(atspi.doubleClick(row));
        QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Copied to the clipboard")).isValid());
        QVERIFY(AtspiDriver::waitUntil([&] { return reader.blockingData(QStringLiteral("UTF8_STRING")) == entryText.toUtf8(); }));
    }

    void pasteTypesTheEntryIntoTheTerminalBefore()
    {
        // The user works in a terminal whose program reads what is typed, byte by byte, into a file.
        const QString typed = m_files.filePath(QStringLiteral("typed.txt"));
        const QString reader = QStringLiteral("stty -icanon min 1; head -c %1 > \"$0\"").arg(entryText.toUtf8().size());
        X11Fixture terminal;
        const xcb_window_t xterm = terminal.startXterm({QStringLiteral("-title"), QStringLiteral("Reading terminal"), QStringLiteral("-e"),
                                                        QStringLiteral("sh"), QStringLiteral("-c"), reader, typed});
        QVERIFY(xterm != XCB_WINDOW_NONE);
        QVERIFY(terminal.turnTo(xterm));

        // Then opens Tavikly, which takes the front from the terminal; the terminal stays the one to paste into.
        DrivenApp driven;
        QVERIFY(openEntry(driven).isValid());
        AtspiDriver &atspi = driven.atspi;
        const AtspiDriver::Element app = driven.app;

        const AtspiDriver::Element paste = atspi.waitFor(app, QStringLiteral("push button"), QStringLiteral("Paste"));
        QVERIFY(paste.isValid());
        QVERIFY(atspi.click(paste));
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == xterm; }));
        QVERIFY2(X11Fixture::waitFor([&] { return contents(typed) == entryText.toUtf8(); }),
                 qPrintable(QStringLiteral("the terminal read \"%1\"").arg(QString::fromUtf8(contents(typed).toPercentEncoding(" ")))));
    }
    void addToShelfKeepsTheEntryAcrossARestart()
    {
        // The user has switched the shelf on beside the clipboard.
        {
            JsonFileDefaults defaults;
            defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("clipboardHistory"), QStringLiteral("shelf")});
            QVERIFY(defaults.synchronize());
        }
        // Put on the shelf once in each of two runs: the second run starts with the first's entry.
        for (int run = 1; run <= 2; ++run) {
            DrivenApp driven;
            QVERIFY(openEntry(driven).isValid());
            AtspiDriver &atspi = driven.atspi;
            const AtspiDriver::Element add = atspi.waitFor(driven.app, QStringLiteral("push button"), QStringLiteral("Add to Shelf"));
            QVERIFY(add.isValid());
            QVERIFY(atspi.click(add));
            QVERIFY(atspi.waitFor(driven.app, {}, QStringLiteral("Added to Shelf")).isValid());
            QVERIFY2(AtspiDriver::waitUntil([&] { return storedShelfTitles() == QStringList(run, entryText); }),
                     qPrintable(storedShelfTitles().join(QLatin1String(", "))));
            if (run == 2) {
                // On the Shelf page the entry reads as its text over its kind, never its id.
                const AtspiDriver::Element shelf = atspi.waitFor(driven.app, QStringLiteral("list item"), QStringLiteral("Shelf"));
                QVERIFY(shelf.isValid() && atspi.click(shelf));
                QVERIFY(atspi.waitFor(driven.app, QStringLiteral("label"), entryText).isValid());
                QVERIFY(atspi.waitFor(driven.app, QStringLiteral("label"), QStringLiteral("Clipboard")).isValid());
                for (const QString &id : storedShelfValues())
                    QVERIFY2(!atspi.find(driven.app, {}, id).isValid(), qPrintable(id));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ClipboardPageAtspiTest)
#include "ClipboardPageAtspiTest.moc"
