// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryLogSink.h"

#include <QTest>

Q_DECLARE_METATYPE(LogMessage)
Q_DECLARE_METATYPE(LogLevel)

class LogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("com.zelmor.Tavik.*.debug=true"));
    }

    void fixedMessages_data()
    {
        QTest::addColumn<LogMessage>("message");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("category");
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<QString>("text");

        using namespace LogMessages;
        QTest::newRow("storage") << persistentStorageFailed << QVariantList{"disk full"} << "app" << LogLevel::error
                                 << "Persistent storage initialization failed: disk full";
        QTest::newRow("encryption") << clipboardEncryptionFailed << QVariantList{"locked"} << "clipboard" << LogLevel::error
                                    << "Clipboard encryption initialization failed: locked";
        QTest::newRow("performed") << performedAction << QVariantList{"leftHalf", "Files"} << "windows" << LogLevel::debug
                                   << "Performed leftHalf on Files";
        QTest::newRow("action failed") << windowActionFailed << QVariantList{"maximize", "No controllable application is focused."}
                                       << "windows" << LogLevel::error
                                       << "Window action maximize failed: No controllable application is focused.";
        QTest::newRow("registered") << registeredShortcut << QVariantList{"window.leftHalf"} << "hotkeys" << LogLevel::debug
                                    << "Registered shortcut for window.leftHalf";
        QTest::newRow("registration failed") << shortcutRegistrationFailed << QVariantList{"switcher", -9878} << "hotkeys" << LogLevel::error
                                             << "Shortcut registration failed for switcher: -9878";
        QTest::newRow("skipped") << skippedClipboardChange << QVariantList{} << "clipboard" << LogLevel::debug
                                 << "Skipped concealed or transient clipboard change";
        QTest::newRow("captured") << capturedClipboardPayload << QVariantList{"text"} << "clipboard" << LogLevel::debug
                                  << "Captured text clipboard payload";
        QTest::newRow("paused") << clipboardCapturePaused << QVariantList{"no key"} << "clipboard" << LogLevel::error
                                << "Clipboard capture paused: no key";
        QTest::newRow("item skipped") << clipboardItemSkipped << QVariantList{"too large"} << "clipboard" << LogLevel::error
                                      << "Clipboard item skipped: too large";
        QTest::newRow("did not materialize") << clipboardPayloadDidNotMaterialize << QVariantList{qint64(4294967296)} << "clipboard"
                                             << LogLevel::error
                                             << "Clipboard payload did not materialize after 10 seconds; skipping change 4294967296";
        QTest::newRow("launching") << launchingWorkspace << QVariantList{"Morning %d"} << "workspaces" << LogLevel::info
                                   << "Launching workspace Morning %d";
        QTest::newRow("launch finished") << workspaceLaunchFinished << QVariantList{5, 3, 0} << "workspaces" << LogLevel::info
                                         << "Workspace launch finished: 5 entries, 3 windows, 0 issues";
        QTest::newRow("media") << mediaAppleEventFailed << QVariantList{"timed out"} << "app" << LogLevel::error
                               << "Media Apple Event failed: timed out";
    }

    void fixedMessages()
    {
        QFETCH(LogMessage, message);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, category);
        QFETCH(LogLevel, level);
        QFETCH(QString, text);

        MemoryLogSink sink;
        Logger::write(message, arguments);
        const auto records = sink.records();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first(), (LogRecord{QStringLiteral("com.zelmor.Tavik"), category, level, text}));
    }

    void debugIsKeptOnlyWhenEnabled()
    {
        MemoryLogSink sink;
        QLoggingCategory::setFilterRules(QStringLiteral("com.zelmor.Tavik.*.debug=false"));
        Logger::write(LogMessages::performedAction, {"center", "Files"});
        Logger::write(LogMessages::launchingWorkspace, {"Focus"});
        Logger::write(LogMessages::windowActionFailed, {"center", "x"});
        QLoggingCategory::setFilterRules(QStringLiteral("com.zelmor.Tavik.*.debug=true"));
        Logger::write(LogMessages::performedAction, {"center", "Files"});

        const auto records = sink.records();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).level, LogLevel::info);
        QCOMPARE(records.at(1).level, LogLevel::error);
        QCOMPARE(records.at(2).level, LogLevel::debug);
    }

    void channelsShareTheFallbackSubsystem()
    {
        // A test executable declares no bundle identifier.
        QCOMPARE(Logger::subsystem(), QStringLiteral("com.zelmor.Tavik"));
        QStringList categories;
        for (LogChannelID id : {LogChannelID::app, LogChannelID::windows, LogChannelID::clipboard, LogChannelID::workspaces, LogChannelID::hotkeys}) {
            QCOMPARE(Logger::channel(id).id(), id);
            categories << Logger::channel(id).category();
        }
        QCOMPARE(categories, QStringList({"app", "windows", "clipboard", "workspaces", "hotkeys"}));
        QCOMPARE(&Logger::channel(LogChannelID::hotkeys), &Logger::hotkeys());
    }

    void renderingEdgeCases()
    {
        QCOMPARE(Logger::render("100%% of %{public}s", {"it"}), QStringLiteral("100% of it"));
        QCOMPARE(Logger::render("missing %{public}s and %d", {}), QStringLiteral("missing  and 0"));
        QCOMPARE(Logger::render("trailing %", {}), QStringLiteral("trailing %"));
        QCOMPARE(Logger::render("%{public}s", {"ünïcödé ⌘"}), QStringLiteral("ünïcödé ⌘"));
    }
};

QTEST_GUILESS_MAIN(LogTest)
#include "LogTest.moc"
