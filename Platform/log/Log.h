// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QVariantList>

enum class LogLevel { debug, info, error };

//! One message as it reaches the system log.
struct LogRecord {
    QString subsystem;
    QString category;
    LogLevel level = LogLevel::info;
    QString message;

    bool operator==(const LogRecord &) const = default;
};

//! Where log records go: the journal, standard error, or a test's memory.
class LogSink
{
public:
    virtual ~LogSink() = default;
    //! Called from any thread; implementations are thread-safe.
    virtual void write(const LogRecord &record) = 0;
};

enum class LogChannelID { app, windows, clipboard, workspaces, hotkeys };

/*!
 * \brief One category of the application's log.
 *
 * Debug messages are kept only when debug logging is on for the channel, through Qt's
 * logging rules (for example QT_LOGGING_RULES="com.zelmor.Tavik.*.debug=true"); info and
 * error messages are always kept.
 */
class LogChannel
{
public:
    LogChannel(LogChannelID id, const QString &subsystem, const char *category);
    LogChannel(const LogChannel &) = delete;
    LogChannel &operator=(const LogChannel &) = delete;

    [[nodiscard]] LogChannelID id() const { return m_id; }
    [[nodiscard]] QString category() const;
    [[nodiscard]] bool isEnabled(LogLevel level) const;

    //! Writes \a format with its printf-style placeholders filled from \a arguments.
    void write(LogLevel level, const char *format, const QVariantList &arguments = {}) const;
    void debug(const char *format, const QVariantList &arguments = {}) const { write(LogLevel::debug, format, arguments); }
    void info(const char *format, const QVariantList &arguments = {}) const { write(LogLevel::info, format, arguments); }
    void error(const char *format, const QVariantList &arguments = {}) const { write(LogLevel::error, format, arguments); }

private:
    LogChannelID m_id;
    QString m_subsystem;
    const char *m_category;
    QByteArray m_qtCategoryName;
    QLoggingCategory m_qtCategory;
};

//! A message the application logs: its format, channel and level are fixed together.
struct LogMessage {
    const char *format;
    LogChannelID channel;
    LogLevel level;
};

/*!
 * \brief Every message the application writes to the system log.
 *
 * Strings are shown in clear text ("%{public}s"); numbers as integers ("%d", "%ld").
 * Nothing else goes to the system log: user-visible failures go to banners and notices.
 */
namespace LogMessages
{
inline constexpr LogMessage persistentStorageFailed{"Persistent storage initialization failed: %{public}s", LogChannelID::app, LogLevel::error};
inline constexpr LogMessage clipboardEncryptionFailed{"Clipboard encryption initialization failed: %{public}s", LogChannelID::clipboard, LogLevel::error};
inline constexpr LogMessage performedAction{"Performed %{public}s on %{public}s", LogChannelID::windows, LogLevel::debug};
inline constexpr LogMessage windowActionFailed{"Window action %{public}s failed: %{public}s", LogChannelID::windows, LogLevel::error};
inline constexpr LogMessage registeredShortcut{"Registered shortcut for %{public}s", LogChannelID::hotkeys, LogLevel::debug};
inline constexpr LogMessage shortcutRegistrationFailed{"Shortcut registration failed for %{public}s: %d", LogChannelID::hotkeys, LogLevel::error};
inline constexpr LogMessage skippedClipboardChange{"Skipped concealed or transient clipboard change", LogChannelID::clipboard, LogLevel::debug};
inline constexpr LogMessage capturedClipboardPayload{"Captured %{public}s clipboard payload", LogChannelID::clipboard, LogLevel::debug};
inline constexpr LogMessage clipboardCapturePaused{"Clipboard capture paused: %{public}s", LogChannelID::clipboard, LogLevel::error};
inline constexpr LogMessage clipboardItemSkipped{"Clipboard item skipped: %{public}s", LogChannelID::clipboard, LogLevel::error};
inline constexpr LogMessage clipboardChangeAbandoned{"Clipboard change %ld skipped: %{public}s", LogChannelID::clipboard, LogLevel::error};
inline constexpr LogMessage clipboardPayloadDidNotMaterialize{"Clipboard payload did not materialize after 10 seconds; skipping change %ld", LogChannelID::clipboard, LogLevel::error};
inline constexpr LogMessage launchingWorkspace{"Launching workspace %{public}s", LogChannelID::workspaces, LogLevel::info};
inline constexpr LogMessage workspaceLaunchFinished{"Workspace launch finished: %ld entries, %ld windows, %ld issues", LogChannelID::workspaces, LogLevel::info};
inline constexpr LogMessage mediaAppleEventFailed{"Media Apple Event failed: %{public}s", LogChannelID::app, LogLevel::error};
} // namespace LogMessages

/*!
 * \brief The application's five log channels under one subsystem name.
 *
 * The subsystem is the running program's bundle identifier, read at the first use of any
 * channel, or "com.zelmor.Tavik" when it has none. Channels are made on first use, from any
 * thread, and live as long as the process.
 */
class Logger
{
public:
    static const LogChannel &app();
    static const LogChannel &windows();
    static const LogChannel &clipboard();
    static const LogChannel &workspaces();
    static const LogChannel &hotkeys();
    static const LogChannel &channel(LogChannelID id);

    static QString subsystem();

    //! Logs one of the fixed messages on its own channel and level.
    static void write(const LogMessage &message, const QVariantList &arguments = {});

    //! Fills "%{public}s", "%d" and "%ld" from \a arguments in order; "%%" is a percent sign.
    static QString render(const char *format, const QVariantList &arguments);

    //! Sends records to \a sink from now on (nullptr: back to the default sink); returns the previous one.
    static LogSink *setSink(LogSink *sink);
    //! The journal when it runs, standard error otherwise.
    static LogSink &defaultSink();
};
