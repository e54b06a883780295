// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionProviding.h"

#include <QList>

//! A source a test drives: what it answers, whether it may be asked, and what it was asked.
class FakeMediaProvider final : public MediaSessionProviding
{
public:
    FakeMediaProvider(QString identifier, bool slow = false, bool enhanced = false)
        : m_identifier(std::move(identifier))
        , m_slow(slow)
        , m_enhanced(enhanced)
    {
    }

    [[nodiscard]] QString identifier() const override { return m_identifier; }
    [[nodiscard]] QString sourceName() const override { return m_identifier + QStringLiteral(" player"); }
    [[nodiscard]] bool requiresEnhancedDetection() const override { return m_enhanced; }
    [[nodiscard]] QString status() const override { return statusText; }
    [[nodiscard]] bool isAvailable() const override { return available; }
    [[nodiscard]] bool isSlow() const override { return m_slow; }
    std::optional<MediaSessionSnapshot> snapshot() override
    {
        ++reads;
        if (duringRead)
            duringRead();
        return answer;
    }
    void slowSnapshot(SnapshotHandler done) override { pendingSlow.append(std::move(done)); }
    bool send(MediaCommand command) override
    {
        if (duringSend)
            duringSend();
        sent.append(command);
        return true;
    }

    //! Answers the oldest slow read with \a value.
    void answerSlow(const std::optional<MediaSessionSnapshot> &value) { pendingSlow.takeFirst()(value); }

    std::optional<MediaSessionSnapshot> answer;
    QString statusText = QStringLiteral("Ready");
    bool available = true;
    int reads = 0;
    std::function<void()> duringRead;
    std::function<void()> duringSend;
    QList<SnapshotHandler> pendingSlow;
    QList<MediaCommand> sent;

private:
    QString m_identifier;
    bool m_slow;
    bool m_enhanced;
};
