// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loginitem/LoginItem.h"

#include <QString>

/*!
 * \brief The login item as an XDG autostart entry of the user's own.
 *
 * The entry is "com.zelmor.Tavik.desktop" in the user's autostart folder
 * ($XDG_CONFIG_HOME/autostart). It counts as enabled when it exists, is not Hidden, is not
 * switched off through X-GNOME-Autostart-enabled, and its Exec names this application's
 * program. Registering writes the entry in one atomic replacement (any entry there before,
 * for example one the desktop's settings hid, is replaced); unregistering removes it.
 */
class XdgAutostartLoginItem final : public LoginItem
{
public:
    //! The entry for the running program, in the user's autostart folder.
    XdgAutostartLoginItem();
    //! The entry for \a executable inside \a autostartFolder; for tests.
    XdgAutostartLoginItem(QString executable, QString autostartFolder);

    [[nodiscard]] Status status() const override;
    void registerItem() override;
    void unregisterItem() override;

    //! The entry's file.
    [[nodiscard]] QString entryPath() const;
    //! The entry registering writes.
    [[nodiscard]] QByteArray entryContents() const;

    //! The user's autostart folder: $XDG_CONFIG_HOME/autostart.
    [[nodiscard]] static QString userAutostartFolder();

private:
    [[nodiscard]] bool namesExecutable(const QString &program) const;

    QString m_executable;
    QString m_autostartFolder;
};
