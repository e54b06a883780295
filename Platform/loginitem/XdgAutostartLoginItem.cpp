// SPDX-License-Identifier: GPL-3.0-or-later
#include "loginitem/XdgAutostartLoginItem.h"

#include "bundle/Bundle.h"
#include "files/PrivateFiles.h"
#include "files/UntrustedKeyFile.h"
#include "loginitem/DesktopExec.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLoginItem, "tavikly.platform.loginitem", QtInfoMsg)

namespace
{
// Absent or unreadable Boolean keys keep their default, as the autostart readers do.
std::optional<bool> readBoolean(GKeyFile *file, const char *key)
{
    GError *error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, key, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

QString canonicalOrAbsolute(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(QCoreApplication::applicationFilePath(), userAutostartFolder())
{
}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executable, QString autostartFolder)
    : m_executable(std::move(executable))
    , m_autostartFolder(std::move(autostartFolder))
{
}

QString XdgAutostartLoginItem::userAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_autostartFolder + u'/' + QLatin1String(Bundle::applicationIdentifier) + QStringLiteral(".desktop");
}

QByteArray XdgAutostartLoginItem::entryContents() const
{
    const QString exec = DesktopExec::escapeValue(DesktopExec::quoteArgument(m_executable));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tavikly\n"
                          "Exec=%1\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec)
        .toUtf8();
}

LoginItem::Status XdgAutostartLoginItem::status() const
{
    const QString path = entryPath();
    // The autostart folder is the user's: a FIFO or device there must not stop us.
    QString reason;
    const UntrustedKeyFile::Pointer file = UntrustedKeyFile::read(path, &reason);
    if (!file) {
        // A missing entry is the ordinary "not registered"; anything else is worth a line.
        if (!reason.isEmpty())
            qCWarning(lcLoginItem, "Cannot read %s: %s", qPrintable(path), qPrintable(reason));
        return Status::notRegistered;
    }
    if (readBoolean(file.get(), "Hidden").value_or(false))
        return Status::notRegistered;
    if (!readBoolean(file.get(), "X-GNOME-Autostart-enabled").value_or(true))
        return Status::notRegistered;

    gchar *exec = g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, "Exec", nullptr);
    if (!exec)
        return Status::notRegistered;
    const auto arguments = DesktopExec::parseArguments(QString::fromUtf8(exec));
    g_free(exec);
    if (!arguments || arguments->isEmpty() || !namesExecutable(arguments->first()))
        return Status::notRegistered;
    return Status::enabled;
}

bool XdgAutostartLoginItem::namesExecutable(const QString &program) const
{
    if (m_executable.isEmpty())
        return false;
    if (program == m_executable)
        return true;
    // A bare program name is looked up on PATH, as the session's launcher does.
    QString resolved = program;
    if (!program.contains(u'/')) {
        resolved = QStandardPaths::findExecutable(program);
        if (resolved.isEmpty())
            return false;
    }
    return canonicalOrAbsolute(resolved) == canonicalOrAbsolute(m_executable);
}

void XdgAutostartLoginItem::registerItem()
{
    if (m_executable.isEmpty())
        throw LoginItemError(QStringLiteral("Tavikly could not be set to open at login: its program file is unknown."));
    QString error;
    if (!PrivateFiles::writeAtomically(entryPath(), entryContents(), &error)) {
        qCWarning(lcLoginItem, "Cannot write the autostart entry: %s", qPrintable(error));
        throw LoginItemError(QStringLiteral("Tavikly could not be set to open at login: %1.").arg(error));
    }
}

void XdgAutostartLoginItem::unregisterItem()
{
    const QByteArray path = QFile::encodeName(entryPath());
    if (::unlink(path.constData()) == 0 || errno == ENOENT)
        return;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    qCWarning(lcLoginItem, "Cannot remove %s: %s", path.constData(), qPrintable(reason));
    throw LoginItemError(QStringLiteral("Tavikly could not be removed from the programs that open at login: %1.").arg(reason));
}
