// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

//! A second of silence as a WAV file (8 kHz, 8-bit mono), for mpv to play in a loop.
inline QByteArray silentWave()
{
    const quint32 rate = 8000;
    QByteArray wave;
    const auto put32 = [&wave](quint32 v) { wave.append(reinterpret_cast<const char *>(&v), 4); };
    const auto put16 = [&wave](quint16 v) { wave.append(reinterpret_cast<const char *>(&v), 2); };
    wave.append("RIFF");
    put32(36 + rate);
    wave.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate);
    put16(1);
    put16(8);
    wave.append("data");
    put32(rate);
    wave.append(QByteArray(rate, char(128)));
    return wave;
}
