// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserDefaults.h"

#include <QHash>
#include <QJsonObject>

/*!
 * \brief The user's defaults in one JSON file, each value tagged with its kind.
 *
 * Every write replaces the file atomically (0600, in a 0700 folder). A file that cannot be read
 * or parsed is moved aside, kept, and the store starts empty. Something that is no regular file
 * (a FIFO, a device) or is larger than UntrustedFile::settingsLimit is not even read: it is left
 * where it is, the store starts empty and saves nothing in this run. Entries that cannot be
 * decoded (an unknown kind, a malformed value) read as absent but are written back unchanged
 * until their key is set or removed, so nothing is lost to a reader that does not understand them.
 *
 * Read-only, the store never changes the file: a damaged one stays in place and reads as empty,
 * and writes are kept in memory only (synchronize() then says they are not stored).
 */
class JsonFileDefaults final : public UserDefaults
{
public:
    //! The store's usual place: $XDG_CONFIG_HOME/com.zelmor.Tavik/defaults.json.
    static QString standardPath();

    enum class Access { readWrite, readOnly };

    explicit JsonFileDefaults(const QString &path = standardPath(), Access access = Access::readWrite);

    [[nodiscard]] std::optional<DefaultsValue> value(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;
    bool synchronize() override;
    [[nodiscard]] bool backingFileExists() const override;

    [[nodiscard]] QString path() const override { return m_path; }
    [[nodiscard]] bool isStandardStore() const override { return m_path == standardPath(); }
    //! Where an unreadable file was moved at load, or empty.
    [[nodiscard]] QString movedAsidePath() const { return m_movedAsidePath; }

    static QJsonObject encode(const DefaultsValue &value);
    static std::optional<DefaultsValue> decode(const QJsonValue &entry);

private:
    void load();
    bool store();

    QString m_path;
    Access m_access;
    QString m_movedAsidePath;
    QHash<QString, DefaultsValue> m_values;
    QJsonObject m_undecodable;
    bool m_lastWriteSucceeded = true;
};
