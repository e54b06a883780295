// SPDX-License-Identifier: GPL-3.0-or-later
#include "Log.h"

#include "bundle/Bundle.h"

#include <QFileInfo>
#include <QMutex>

#include <atomic>
#include <cstdio>
#include <systemd/sd-journal.h>

namespace
{
const char *levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::error:
        return "error";
    }
    return "error";
}

class JournalSink final : public LogSink
{
public:
    void write(const LogRecord &record) override
    {
        const int priority = record.level == LogLevel::debug ? LOG_DEBUG : record.level == LogLevel::info ? LOG_INFO : LOG_ERR;
        sd_journal_send("MESSAGE=%s", record.message.toUtf8().constData(),
                        "PRIORITY=%i", priority,
                        "SYSLOG_IDENTIFIER=tavikly",
                        "TAVIK_SUBSYSTEM=%s", record.subsystem.toUtf8().constData(),
                        "TAVIK_CATEGORY=%s", record.category.toUtf8().constData(),
                        nullptr);
    }
};

class StderrSink final : public LogSink
{
public:
    void write(const LogRecord &record) override
    {
        const QByteArray line = QStringLiteral("tavikly [%1:%2] %3: %4\n")
                                    .arg(record.subsystem, record.category, QLatin1String(levelName(record.level)), record.message)
                                    .toUtf8();
        QMutexLocker lock(&m_mutex);
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }

private:
    QMutex m_mutex;
};

std::atomic<LogSink *> s_sink{nullptr};

const QString &resolvedSubsystem()
{
    static const QString subsystem = Bundle::identifier().value_or(QStringLiteral("com.zelmor.Tavik"));
    return subsystem;
}
} // namespace

LogChannel::LogChannel(LogChannelID id, const QString &subsystem, const char *category)
    : m_id(id)
    , m_subsystem(subsystem)
    , m_category(category)
    , m_qtCategoryName((subsystem + QLatin1Char('.') + QLatin1String(category)).toUtf8())
    // Debug stays off unless a logging rule turns it on; info and error always pass.
    , m_qtCategory(m_qtCategoryName.constData(), QtInfoMsg)
{
}

QString LogChannel::category() const
{
    return QLatin1String(m_category);
}

bool LogChannel::isEnabled(LogLevel level) const
{
    switch (level) {
    case LogLevel::debug:
        return m_qtCategory.isDebugEnabled();
    case LogLevel::info:
        return m_qtCategory.isInfoEnabled();
    case LogLevel::error:
        return true;
    }
    return true;
}

void LogChannel::write(LogLevel level, const char *format, const QVariantList &arguments) const
{
    if (!isEnabled(level))
        return;
    LogSink *sink = s_sink.load();
    if (!sink)
        sink = &Logger::defaultSink();
    sink->write({m_subsystem, category(), level, Logger::render(format, arguments)});
}

const LogChannel &Logger::app()
{
    static const LogChannel channel(LogChannelID::app, resolvedSubsystem(), "app");
    return channel;
}

const LogChannel &Logger::windows()
{
    static const LogChannel channel(LogChannelID::windows, resolvedSubsystem(), "windows");
    return channel;
}

const LogChannel &Logger::clipboard()
{
    static const LogChannel channel(LogChannelID::clipboard, resolvedSubsystem(), "clipboard");
    return channel;
}

const LogChannel &Logger::workspaces()
{
    static const LogChannel channel(LogChannelID::workspaces, resolvedSubsystem(), "workspaces");
    return channel;
}

const LogChannel &Logger::hotkeys()
{
    static const LogChannel channel(LogChannelID::hotkeys, resolvedSubsystem(), "hotkeys");
    return channel;
}

const LogChannel &Logger::channel(LogChannelID id)
{
    switch (id) {
    case LogChannelID::app:
        return app();
    case LogChannelID::windows:
        return windows();
    case LogChannelID::clipboard:
        return clipboard();
    case LogChannelID::workspaces:
        return workspaces();
    case LogChannelID::hotkeys:
        return hotkeys();
    }
    return app();
}

QString Logger::subsystem()
{
    return resolvedSubsystem();
}

void Logger::write(const LogMessage &message, const QVariantList &arguments)
{
    channel(message.channel).write(message.level, message.format, arguments);
}

QString Logger::render(const char *format, const QVariantList &arguments)
{
    static constexpr QLatin1String publicString("{public}s");
    const QString pattern = QString::fromUtf8(format);
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    auto nextArgument = [&]() -> QVariant { return next < arguments.size() ? arguments.at(next++) : QVariant(); };

    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const QStringView rest = QStringView(pattern).mid(i + 1);
        if (rest.startsWith(QLatin1Char('%'))) {
            out += QLatin1Char('%');
            i += 1;
        } else if (rest.startsWith(publicString)) {
            out += nextArgument().toString();
            i += publicString.size();
        } else if (rest.startsWith(QLatin1String("ld"))) {
            out += QString::number(nextArgument().toLongLong());
            i += 2;
        } else if (rest.startsWith(QLatin1Char('d'))) {
            out += QString::number(nextArgument().toLongLong());
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

LogSink *Logger::setSink(LogSink *sink)
{
    return s_sink.exchange(sink);
}

LogSink &Logger::defaultSink()
{
    static LogSink *const sink = QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"))
        ? static_cast<LogSink *>(new JournalSink)
        : static_cast<LogSink *>(new StderrSink);
    return *sink;
}
