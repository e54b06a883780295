// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "DrivenApp.h"
#include "PrivateXdgFolders.h"
#include "ShelfItem.h"
#include "ShelfService.h"
#include "StoredShelfItem.h"
#include "XTestKeyboard.h"

#include "defaults/JsonFileDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    //! Types \a text with XTest, as a user at the keyboard does, into whatever has the focus.
    //! Letters, digits and the unshifted punctuation of a path; capitals and "_" with Shift.
    static void type(const QString &text)
    {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        constexpr xcb_keysym_t shift = 0xffe1;
        for (const QChar c : text) {
            // Printable Latin-1 keysyms are the characters themselves.
            const bool shifted = c.isUpper() || c == u'_';
            const xcb_keysym_t keysym = c == u'_' ? xcb_keysym_t(u'-') : xcb_keysym_t(c.toLower().unicode());
            const xcb_keycode_t key = keyboard.keycode(keysym);
            QVERIFY2(key != 0, qPrintable(QString(c)));
            keyboard.tap(shifted ? QList<xcb_keysym_t>{shift} : QList<xcb_keysym_t>{}, key);
        }
    }

    //! Starts Tavikly past setup and opens its Shelf page from the sidebar.
    static void openShelfPage(DrivenApp &driven)
    {
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        const AtspiDriver::Element section = driven.atspi.waitFor(driven.app, QStringLiteral("list item"), QStringLiteral("Shelf"));
        QVERIFY(section.isValid());
        QVERIFY(driven.atspi.click(section));
    }

    enum class Entry { typed, setOverAtspi };

    //! Asks the page for \a what ("Add File" or "Add Folder"), puts \a path into the dialog's
    //! field named \a fieldName (typed with XTest, or set over AT-SPI as a screen reader or a paste
    //! does) and presses \a confirm over AT-SPI.
    static void choose(AtspiDriver &atspi, const AtspiDriver::Element &app, const QString &what, const QString &path,
                       const QString &fieldName, const QString &confirm, Entry entry)
    {
        const AtspiDriver::Element button = atspi.waitFor(app, QStringLiteral("push button"), what);
        QVERIFY(button.isValid());
        QVERIFY(atspi.doAction(button, QStringLiteral("Press")));
        const AtspiDriver::Element dialog = atspi.waitFor(app, QStringLiteral("dialog"), what);
        QVERIFY2(dialog.isValid(), qPrintable(what));
        const AtspiDriver::Element field = atspi.waitFor(dialog, QStringLiteral("text"), fieldName);
        QVERIFY(field.isValid());
        if (entry == Entry::typed) {
            // Keys go where the window manager put the input focus: the dialog must be active.
            QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isActive(dialog) && atspi.isFocused(field); }));
            type(path);
        } else {
            QVERIFY(atspi.setText(field, path));
        }
        // The keys come over X and the press over the bus: the press waits until the field has them
        // all. The dialog may have gone into the folders typed and kept only the rest of the path.
        const auto entered = [&] {
            const QString text = atspi.text(field);
            return !text.isEmpty() && path.endsWith(text) && text.endsWith(QFileInfo(path).fileName());
        };
        QVERIFY2(AtspiDriver::waitUntil(entered), qPrintable(atspi.text(field)));
        const AtspiDriver::Element accept = atspi.waitFor(dialog, QStringLiteral("push button"), confirm);
        QVERIFY(accept.isValid());
        QVERIFY(atspi.doAction(accept, QStringLiteral("Press")));
        const auto closed = [&] { return !atspi.isShowing(dialog); };
        if (entry == Entry::typed) {
            // Keys typed faster than Qt's dialog lists the folders can leave a folder of the path
            // selected, and the press goes into it with the field emptied: as a user then does, the
            // name is typed again in the folder now shown.
            QVERIFY(AtspiDriver::waitUntil([&] { return closed() || atspi.text(field).isEmpty(); }));
            if (!closed()) {
                type(QFileInfo(path).fileName());
                QVERIFY2(AtspiDriver::waitUntil([&] { return atspi.text(field) == QFileInfo(path).fileName(); }), qPrintable(atspi.text(field)));
                QVERIFY(atspi.doAction(accept, QStringLiteral("Press")));
            }
        }
        QVERIFY2(AtspiDriver::waitUntil(closed), qPrintable(QStringLiteral("the dialog stayed open with ") + atspi.text(field)));
    }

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
            openShelfPage(driven);
            if (QTest::currentTestFailed())
                return;
            AtspiDriver &atspi = driven.atspi;
            const AtspiDriver::Element app = driven.app;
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

    // "Add File" and "Add Folder" as a keyboard or screen-reader user reaches them: the path typed
    // into the dialog, or set as a screen reader does, its button pressed over AT-SPI; each lands
    // on the shelf.
    void addAFileAndAFolderFromThePage()
    {
        QTemporaryDir chosen;
        QVERIFY(QDir(chosen.path()).mkdir(QStringLiteral("Drafts")));
        QFile file(chosen.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        {
            DrivenApp driven;
            openShelfPage(driven);
            if (QTest::currentTestFailed())
                return;
            AtspiDriver &atspi = driven.atspi;
            const AtspiDriver::Element app = driven.app;

            // With the dialog gone, only the shelf's own row carries the name.
            choose(atspi, app, QStringLiteral("Add File"), file.fileName(), QStringLiteral("File name:"), QStringLiteral("Open"), Entry::typed);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(atspi.waitFor(app, {}, QStringLiteral("notes.txt")).isValid());
            choose(atspi, app, QStringLiteral("Add Folder"), chosen.filePath(QStringLiteral("Drafts")), QStringLiteral("Directory:"),
                   QStringLiteral("Choose"), Entry::setOverAtspi);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(atspi.waitFor(app, {}, QStringLiteral("Drafts")).isValid());
        }
        JsonFileDefaults defaults;
        const std::optional<QByteArray> stored = defaults.data(ShelfService::storageKey);
        QVERIFY(stored);
        QVERIFY2(stored->contains("notes.txt") && stored->contains("Drafts"), stored->constData());
    }
};

QTEST_GUILESS_MAIN(ShelfPageAtspiTest)
#include "ShelfPageAtspiTest.moc"
