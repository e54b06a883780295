// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

/*!
 * \brief The desktop's clipboard (CLIPBOARD only, never the primary selection).
 *
 * changeCount() moves by one for every new copy made by another application and for every
 * write of ours, which it shows at once; changed() follows each such move (never an owner
 * that quits). Types are offered in the owner's order; reading a type that is not offered,
 * or that its owner does not deliver in time, gives nothing. Nothing throws. Main thread only.
 */
class Pasteboard : public QObject
{
    Q_OBJECT

public:
    using Item = std::pair<QString, QByteArray>;

    explicit Pasteboard(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~Pasteboard() override = default;

    [[nodiscard]] virtual qint64 changeCount() const = 0;
    //! The offered type names (MIME types and X11 target names), in the owner's order.
    [[nodiscard]] virtual QStringList types() const = 0;
    //! The bytes offered as \a type, or nothing.
    [[nodiscard]] virtual std::optional<QByteArray> data(const QString &type) const = 0;
    /*!
     * \brief Takes the clipboard with exactly \a items (type, bytes), in this order.
     * False when the clipboard could not be taken (another owner kept it): nothing counts as
     * written then, and the count does not move.
     */
    [[nodiscard]] virtual bool write(const QList<Item> &items) = 0;

Q_SIGNALS:
    void changed();
};
