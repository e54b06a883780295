// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

/*!
 * \brief A stored value: one of the seven kinds the key-value store keeps apart.
 *
 * The kinds are told apart on reading back, so a Boolean never reads as an integer and an
 * integer never reads as a real.
 */
using DefaultsValue = std::variant<bool, qint64, double, QString, QStringList, QByteArray, QJsonObject>;

enum class DefaultsKind { boolean, integer, real, string, stringArray, data, dictionary };

[[nodiscard]] DefaultsKind kindOf(const DefaultsValue &value);

//! Whether \a a and \a b store alike: of one kind and equal, a real's sign and NaN included.
[[nodiscard]] bool storesAlike(const DefaultsValue &a, const DefaultsValue &b);

/*!
 * \brief The user's typed key-value store.
 *
 * Reads return nothing both when a key is absent and when it holds another kind; kind()
 * tells the two apart. Every write is stored at once. Main thread only.
 */
class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    [[nodiscard]] virtual std::optional<DefaultsValue> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const DefaultsValue &value) = 0;
    virtual void remove(const QString &key) = 0;
    //! True when everything written so far is stored.
    virtual bool synchronize() = 0;
    //! Whether the store's file exists (always false for a store without one).
    [[nodiscard]] virtual bool backingFileExists() const = 0;
    //! The file the store keeps its values in; empty for a store without one.
    [[nodiscard]] virtual QString path() const { return {}; }
    //! Whether this is the user's own store at its usual place, rather than one kept in memory or elsewhere.
    [[nodiscard]] virtual bool isStandardStore() const { return false; }

    [[nodiscard]] bool contains(const QString &key) const { return value(key).has_value(); }
    [[nodiscard]] std::optional<DefaultsKind> kind(const QString &key) const;

    [[nodiscard]] std::optional<bool> boolean(const QString &key) const { return read<bool>(key); }
    [[nodiscard]] std::optional<qint64> integer(const QString &key) const { return read<qint64>(key); }
    [[nodiscard]] std::optional<double> real(const QString &key) const { return read<double>(key); }
    [[nodiscard]] std::optional<QString> string(const QString &key) const { return read<QString>(key); }
    [[nodiscard]] std::optional<QStringList> stringArray(const QString &key) const { return read<QStringList>(key); }
    [[nodiscard]] std::optional<QByteArray> data(const QString &key) const { return read<QByteArray>(key); }
    [[nodiscard]] std::optional<QJsonObject> dictionary(const QString &key) const { return read<QJsonObject>(key); }

    void setBoolean(const QString &key, bool v) { setValue(key, v); }
    void setInteger(const QString &key, qint64 v) { setValue(key, v); }
    void setReal(const QString &key, double v) { setValue(key, v); }
    void setString(const QString &key, const QString &v) { setValue(key, v); }
    void setStringArray(const QString &key, const QStringList &v) { setValue(key, v); }
    void setData(const QString &key, const QByteArray &v) { setValue(key, v); }
    void setDictionary(const QString &key, const QJsonObject &v) { setValue(key, v); }

    //! Told the reason each time a write does not reach the store (a full disk, a folder that
    //! cannot be written), so the user can be told; nothing by default.
    using WriteFailure = std::function<void(const QString &reason)>;
    void setWriteFailureHandler(WriteFailure handler) { m_writeFailure = std::move(handler); }

protected:
    void reportWriteFailure(const QString &reason) const
    {
        if (m_writeFailure)
            m_writeFailure(reason);
    }

private:
    WriteFailure m_writeFailure;

    template<typename T>
    std::optional<T> read(const QString &key) const
    {
        const auto stored = value(key);
        if (!stored)
            return std::nullopt;
        if (const T *typed = std::get_if<T>(&*stored))
            return *typed;
        return std::nullopt;
    }
};
