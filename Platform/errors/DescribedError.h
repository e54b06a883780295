// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/*!
 * \brief An error that carries one sentence for people, also as what().
 *
 * The layers' errors derive from it, each saying where its description comes from.
 */
class DescribedError : public std::exception
{
public:
    explicit DescribedError(QString description)
        : m_description(std::move(description))
        , m_what(m_description.toUtf8())
    {
    }

    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
