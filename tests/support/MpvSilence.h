// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

/*!
 * \brief mpv with its MPRIS plugin (mpv-mpris) playing silence in a loop (a second of it unless
 * told) under a title, driven over its control socket; stopped when destroyed.
 */
class MpvSilence
{
public:
    static inline const QString pluginPath = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");

    //! Whether mpv and its plugin are installed (scripts/install-deps.sh).
    [[nodiscard]] static bool isInstalled()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty() && QFile::exists(pluginPath);
    }

    //! \a seconds of silence as a WAV file (8 kHz, 8-bit mono).
    [[nodiscard]] static QByteArray silentWave(int seconds = 1)
    {
        const quint32 rate = 8000;
        const quint32 length = rate * quint32(seconds);
        QByteArray wave;
        const auto put32 = [&wave](quint32 v) { wave.append(reinterpret_cast<const char *>(&v), 4); };
        const auto put16 = [&wave](quint16 v) { wave.append(reinterpret_cast<const char *>(&v), 2); };
        wave.append("RIFF");
        put32(36 + length);
        wave.append("WAVEfmt ");
        put32(16);
        put16(1);
        put16(1);
        put32(rate);
        put32(rate);
        put16(1);
        put16(8);
        wave.append("data");
        put32(length);
        wave.append(QByteArray(length, char(128)));
        return wave;
    }

    ~MpvSilence()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    //! Writes \a seconds of sound into \a folder and starts mpv on it, titled \a title; false when either failed.
    bool start(const QString &folder, const QString &title, int seconds = 1)
    {
        m_media = QDir(folder).filePath(QStringLiteral("silence.wav"));
        m_socket = QDir(folder).filePath(QStringLiteral("mpv.socket"));
        QFile file(m_media);
        if (!file.open(QIODevice::WriteOnly) || file.write(silentWave(seconds)) < 0)
            return false;
        file.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStandardPaths::findExecutable(QStringLiteral("mpv")),
                        {QStringLiteral("--no-config"), QStringLiteral("--no-terminal"), QStringLiteral("--ao=null"),
                         QStringLiteral("--vo=null"), QStringLiteral("--script=") + pluginPath,
                         QStringLiteral("--force-media-title=") + title, QStringLiteral("--loop-file=inf"),
                         QStringLiteral("--input-ipc-server=") + m_socket, m_media});
        return m_process.waitForStarted();
    }

    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    [[nodiscard]] QString mediaPath() const { return m_media; }
    [[nodiscard]] QString socketPath() const { return m_socket; }

private:
    QProcess m_process;
    QString m_media;
    QString m_socket;
};
