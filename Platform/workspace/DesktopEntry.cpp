// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/DesktopEntry.h"

#include "files/UntrustedKeyFile.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <glib.h>

#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcWorkspace, "tavikly.platform.workspace", QtInfoMsg)

namespace
{
std::optional<QString> takeString(gchar *value)
{
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(value);
    g_free(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool boolean(GKeyFile *file, const char *key)
{
    return g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
}

bool installed(const char *program)
{
    gchar *found = g_find_program_in_path(program);
    g_free(found);
    return found != nullptr;
}

enum class Launchability { launchable, notInstalledHere, broken };

// As GIO judges an entry before it would launch it (its desktop entries' loading), with GLib alone:
// the entry's group comes first, TryExec when given names an installed program, and Exec when
// given parses as a command line whose program is installed.
Launchability launchability(GKeyFile *file)
{
    gchar *start = g_key_file_get_start_group(file);
    const bool entryFirst = start && std::strcmp(start, G_KEY_FILE_DESKTOP_GROUP) == 0;
    g_free(start);
    if (!entryFirst)
        return Launchability::broken;
    if (const auto tryExec = takeString(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr));
        tryExec && !installed(QFile::encodeName(*tryExec).constData())) {
        // The entry's own way of saying "not installed here".
        return Launchability::notInstalledHere;
    }
    gchar *exec = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    bool runs = true;
    if (exec && exec[0] != '\0') {
        gint argc = 0;
        gchar **argv = nullptr;
        runs = g_shell_parse_argv(exec, &argc, &argv, nullptr) && argc > 0 && installed(argv[0]);
        g_strfreev(argv);
    }
    g_free(exec);
    return runs ? Launchability::launchable : Launchability::broken;
}

// An entry is read again whenever its file changes; one line per broken file is enough.
void warnOnce(const QString &path, const QString &reason)
{
    static QSet<QString> warned;
    if (warned.contains(path))
        return;
    warned.insert(path);
    qCWarning(lcWorkspace, "Skipping desktop entry %s: %s", qPrintable(path), qPrintable(reason));
}
} // namespace

bool DesktopId::isValid(const QString &id)
{
    static const QString suffix = u'.' + QLatin1String(SystemWorkspace::applicationExtension);
    return id.size() > suffix.size() && id.endsWith(suffix, Qt::CaseInsensitive) && !id.startsWith(u'.')
        && !id.contains(u'/') && !id.contains(QChar(0));
}

QString DesktopId::forBundleIdentifier(const QString &identifier)
{
    return identifier + u'.' + QLatin1String(SystemWorkspace::applicationExtension);
}

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    const QString id = QFileInfo(path).fileName();
    if (!DesktopId::isValid(id))
        return std::nullopt;

    // What this entry and the check below read of it; a group after the entry's own, or keys
    // nobody reads, are never parsed, however large.
    static const QList<QByteArray> keys{G_KEY_FILE_DESKTOP_KEY_TYPE,      G_KEY_FILE_DESKTOP_KEY_NAME,
                                        G_KEY_FILE_DESKTOP_KEY_HIDDEN,    G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY,
                                        G_KEY_FILE_DESKTOP_KEY_TRY_EXEC,  G_KEY_FILE_DESKTOP_KEY_EXEC,
                                        G_KEY_FILE_DESKTOP_KEY_STARTUP_WM_CLASS, G_KEY_FILE_DESKTOP_KEY_ICON};
    QString reason;
    const UntrustedKeyFile::Pointer file = UntrustedKeyFile::readDesktopEntry(path, keys, &reason);
    if (!file) {
        // No reason: gone since its folder was listed, nothing to report.
        if (!reason.isEmpty())
            warnOnce(path, reason);
        return std::nullopt;
    }
    if (!g_key_file_has_group(file.get(), G_KEY_FILE_DESKTOP_GROUP)) {
        warnOnce(path, QStringLiteral("it has no [Desktop Entry] group"));
        return std::nullopt;
    }

    DesktopEntry entry;
    entry.path = path;
    entry.id = id;
    entry.name = takeString(g_key_file_get_locale_string(file.get(), G_KEY_FILE_DESKTOP_GROUP,
                                                         G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr));
    entry.deleted = boolean(file.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN);
    if (entry.deleted)
        return entry;

    // Links and directories are not applications; neither is an entry whose program is not
    // installed (TryExec, Exec) or whose Exec line does not parse, which GIO would not launch.
    const std::optional<QString> type = takeString(
        g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr));
    if (type != QLatin1String(G_KEY_FILE_DESKTOP_TYPE_APPLICATION))
        return std::nullopt;
    switch (launchability(file.get())) {
    case Launchability::launchable:
        break;
    case Launchability::notInstalledHere:
        return std::nullopt;
    case Launchability::broken:
        warnOnce(path, QStringLiteral("its program is not installed or its Exec line is malformed"));
        return std::nullopt;
    }
    entry.noDisplay = boolean(file.get(), G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY);
    entry.startupWMClass = takeString(g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP,
                                                            G_KEY_FILE_DESKTOP_KEY_STARTUP_WM_CLASS, nullptr));
    entry.icon = takeString(g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr));
    return entry;
}

ApplicationBundle DesktopEntry::bundle() const
{
    return ApplicationBundle{QUrl::fromLocalFile(path), id, name, deleted || noDisplay, deleted};
}
