// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/*!
 * \brief Media players that never answer: another process (tavik-silent-players) holding
 * org.mpris.MediaPlayer2.<suffix> for each suffix given and reading nothing sent to them; ended
 * when this goes. The target that includes this defines TAVIK_SILENT_PLAYERS as that program's path.
 */
class SilentPlayers
{
public:
    static inline const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");

    ~SilentPlayers()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

    //! Takes the names of \a suffixes; false when the program did not hold them all.
    bool start(const QStringList &suffixes)
    {
        QStringList names;
        for (const QString &suffix : suffixes)
            names << prefix + suffix;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TAVIK_SILENT_PLAYERS), names);
        if (!m_process.waitForStarted())
            return false;
        // It prints one line once it holds every name, or ends.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == "ready";
    }

private:
    QProcess m_process;
};
