// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/*!
 * \brief A failure of the object store: opening a container, fetching or saving.
 *
 * description() is a sentence for people (it goes to the log and, through the callers, into
 * banners); it names the store file or entity and the underlying SQLite message.
 */
class StoreError : public std::exception
{
public:
    explicit StoreError(const QString &description)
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
