// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/Log.h"

#include <QList>
#include <QMutex>

//! Captures log records while it lives, then hands logging back to the previous sink.
class MemoryLogSink final : public LogSink
{
public:
    MemoryLogSink() { m_previous = Logger::setSink(this); }
    ~MemoryLogSink() override { Logger::setSink(m_previous); }

    void write(const LogRecord &record) override
    {
        QMutexLocker lock(&m_mutex);
        m_records.append(record);
    }

    [[nodiscard]] QList<LogRecord> records() const
    {
        QMutexLocker lock(&m_mutex);
        return m_records;
    }

private:
    LogSink *m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<LogRecord> m_records;
};
