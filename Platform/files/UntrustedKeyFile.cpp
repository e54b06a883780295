// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/UntrustedKeyFile.h"

#include "files/UntrustedFile.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>

namespace
{
const QByteArrayView desktopGroup(G_KEY_FILE_DESKTOP_GROUP);

// GKeyFile's own notion of white space at the start of a line.
QByteArrayView withoutLeadingSpace(QByteArrayView line)
{
    qsizetype start = 0;
    while (start < line.size() && g_ascii_isspace(line.at(start)))
        ++start;
    return line.sliced(start);
}

bool isBlankOrComment(QByteArrayView line)
{
    return line.isEmpty() || line.front() == '#';
}

//! The name a group line gives ("[name]", blanks or tabs after it), or nothing for another line.
std::optional<QByteArrayView> groupName(QByteArrayView line)
{
    if (line.isEmpty() || line.front() != '[')
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        return std::nullopt;
    for (const char rest : line.sliced(close + 1)) {
        if (rest != ' ' && rest != '\t' && rest != '\r')
            return std::nullopt;
    }
    return line.sliced(1, close - 1);
}

/*!
 * Where reading a desktop entry may stop: before the first group line after its [Desktop Entry]
 * group that names another group, or after its first line that is neither blank, a comment nor
 * that group's line (the file is refused for it, so nothing after it matters).
 */
struct GroupEnd {
    qsizetype next = 0; //!< the first line not looked at yet
    bool inGroup = false;

    std::optional<qsizetype> find(const QByteArray &bytes)
    {
        for (;;) {
            const qsizetype newline = bytes.indexOf('\n', next);
            if (newline < 0) {
                // A first line that can be neither a comment nor a group refuses the file however
                // long it goes on.
                const QByteArrayView start = withoutLeadingSpace(QByteArrayView(bytes).sliced(next));
                if (!inGroup && !start.isEmpty() && start.front() != '#' && start.front() != '[')
                    return bytes.size();
                return std::nullopt;
            }
            const qsizetype begin = next;
            next = newline + 1;
            const QByteArrayView line = withoutLeadingSpace(QByteArrayView(bytes).sliced(begin, newline - begin));
            if (isBlankOrComment(line))
                continue;
            const std::optional<QByteArrayView> group = groupName(line);
            if (!inGroup && group != desktopGroup)
                return next;
            inGroup = true;
            // A group of another name ends it; the same name again goes on with it.
            if (group && *group != desktopGroup)
                return begin;
        }
    }
};

bool isKeyAskedFor(const QList<QByteArray> &keys, QByteArrayView key)
{
    return std::any_of(keys.cbegin(), keys.cend(), [key](const QByteArray &each) { return QByteArrayView(each) == key; });
}

//! Whether \a locale is one of the current languages, as GKeyFile compares them.
bool isCurrentLanguage(QByteArrayView locale)
{
    for (const char *const *names : {g_get_language_names(), g_get_language_names_with_category("LC_MESSAGES")}) {
        for (const char *const *name = names; *name; ++name) {
            if (locale.compare(QByteArrayView(*name), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}
} // namespace

UntrustedKeyFile::Pointer UntrustedKeyFile::read(const QString &path, QString *reason)
{
    reason->clear();
    // Through the bounded reader: a FIFO, device or huge file here must not stop the caller.
    const UntrustedFile::Contents contents = UntrustedFile::read(path, UntrustedFile::desktopEntryLimit);
    if (!contents.isRead()) {
        if (contents.status != UntrustedFile::Contents::Status::missing)
            *reason = contents.reason;
        return nullptr;
    }
    Pointer file(g_key_file_new());
    GError *error = nullptr;
    if (!g_key_file_load_from_data(file.get(), contents.bytes.constData(), gsize(contents.bytes.size()), G_KEY_FILE_NONE, &error)) {
        *reason = QString::fromUtf8(error->message);
        g_error_free(error);
        return nullptr;
    }
    return file;
}

UntrustedKeyFile::Pointer UntrustedKeyFile::readDesktopEntry(const QString &path, const QList<QByteArray> &keys, QString *reason)
{
    reason->clear();
    GroupEnd groupEnd;
    const UntrustedFile::Contents contents = UntrustedFile::readHead(
        path, UntrustedFile::desktopEntryLimit, [&groupEnd](const QByteArray &bytes, qsizetype) { return groupEnd.find(bytes); });
    if (!contents.isRead()) {
        if (contents.status != UntrustedFile::Contents::Status::missing)
            *reason = contents.reason;
        return nullptr;
    }

    // Only the keys asked for reach the parser: a group of thousands of lines costs one pass over
    // its bytes, not a parsed value each.
    const auto refuse = [reason](const QString &why) {
        *reason = why;
        return nullptr;
    };
    const QString notAtStart = QStringLiteral("it has no [Desktop Entry] group at its start");
    QByteArray kept = "[" G_KEY_FILE_DESKTOP_GROUP "]\n";
    bool inGroup = false;
    int number = 0;
    for (qsizetype begin = 0; begin < contents.bytes.size();) {
        qsizetype end = contents.bytes.indexOf('\n', begin);
        if (end < 0)
            end = contents.bytes.size();
        const QByteArrayView whole = QByteArrayView(contents.bytes).sliced(begin, end - begin);
        begin = end + 1;
        ++number;
        const QByteArrayView line = withoutLeadingSpace(whole);
        if (isBlankOrComment(line))
            continue;
        if (const auto name = groupName(line)) {
            if (*name == desktopGroup) {
                inGroup = true;
                continue;
            }
            if (!inGroup)
                return refuse(notAtStart);
            break;
        }
        if (!inGroup)
            return refuse(notAtStart);
        const qsizetype equals = line.indexOf('=');
        QByteArrayView key = equals > 0 ? line.first(equals).trimmed() : QByteArrayView();
        std::optional<QByteArrayView> locale;
        if (const qsizetype open = key.indexOf('['); open >= 0) {
            locale = key.endsWith(']') ? std::optional(key.sliced(open + 1, key.size() - open - 2)) : std::nullopt;
            key = locale ? key.first(open) : QByteArrayView();
        }
        if (key.isEmpty())
            return refuse(QStringLiteral("line %1 is not a key, a group or a comment").arg(number));
        if (!isKeyAskedFor(keys, key) || (locale && !isCurrentLanguage(*locale)))
            continue;
        kept += whole;
        kept += '\n';
    }
    if (!inGroup)
        return refuse(QStringLiteral("it has no [Desktop Entry] group"));

    Pointer file(g_key_file_new());
    GError *error = nullptr;
    if (!g_key_file_load_from_data(file.get(), kept.constData(), gsize(kept.size()), G_KEY_FILE_NONE, &error)) {
        *reason = QString::fromUtf8(error->message);
        g_error_free(error);
        return nullptr;
    }
    return file;
}
