// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/*!
 * \brief A failure of the cryptography itself: a key AES does not take, a failed random source.
 *
 * description() is the cipher's own text ("AES-GCM: invalid key length (20 bytes)"); callers let
 * it through unchanged, so it is what the user reads.
 */
class CryptoError : public std::exception
{
public:
    explicit CryptoError(const QString &description)
        : m_description(description)
        , m_what(description.toUtf8())
    {
    }

    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
