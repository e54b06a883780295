// SPDX-License-Identifier: GPL-3.0-or-later
#include "loginitem/DesktopExec.h"

namespace
{
bool needsBackslashInQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// Field codes stand for files, URLs and names the launcher fills in; an application's own
// program never holds one, so reading drops them and keeps "%%" as a literal '%'.
struct Expanded {
    QString text;
    bool hadFieldCode = false;
};

Expanded expandPercent(const QString &token)
{
    Expanded result;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar c = token.at(i);
        if (c != u'%' || i + 1 == token.size()) {
            result.text.append(c);
            continue;
        }
        const QChar code = token.at(++i);
        if (code == u'%') {
            result.text.append(u'%');
        } else {
            result.hadFieldCode = true;
        }
    }
    return result;
}
} // namespace

QString DesktopExec::quoteArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted.append(u'"');
    for (const QChar c : argument) {
        if (needsBackslashInQuotes(c))
            quoted.append(u'\\');
        quoted.append(c);
        if (c == u'%')
            quoted.append(u'%');
    }
    quoted.append(u'"');
    return quoted;
}

QString DesktopExec::escapeValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\')
            escaped.append(QLatin1String("\\\\"));
        else if (c == u'\n')
            escaped.append(QLatin1String("\\n"));
        else if (c == u'\t')
            escaped.append(QLatin1String("\\t"));
        else if (c == u'\r')
            escaped.append(QLatin1String("\\r"));
        else if (c == u' ' && i == 0)
            escaped.append(QLatin1String("\\s")); // key files drop leading spaces
        else
            escaped.append(c);
    }
    return escaped;
}

std::optional<QStringList> DesktopExec::parseArguments(const QString &exec)
{
    QStringList arguments;
    QString token;
    bool inToken = false;
    bool quoted = false;
    const auto finishToken = [&] {
        if (!inToken)
            return;
        const Expanded expanded = expandPercent(token);
        if (!(expanded.text.isEmpty() && expanded.hadFieldCode))
            arguments.append(expanded.text);
        token.clear();
        inToken = false;
    };

    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && needsBackslashInQuotes(exec.at(i + 1))) {
                token.append(exec.at(++i));
            } else {
                token.append(c);
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            finishToken();
        } else if (c == u'"') {
            quoted = true;
            inToken = true;
        } else if (c == u'\\') {
            // Reserved characters belong inside quotes; launchers still read a bare backslash
            // as escaping the next character, so read it the same way.
            if (i + 1 == exec.size())
                return std::nullopt;
            token.append(exec.at(++i));
            inToken = true;
        } else {
            token.append(c);
            inToken = true;
        }
    }
    if (quoted)
        return std::nullopt;
    finishToken();
    return arguments;
}
