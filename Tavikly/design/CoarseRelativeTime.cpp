// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoarseRelativeTime.h"

#include "DesignContext.h"
#include "RelativeTimeClock.h"

#include <QList>
#include <QQmlEngine>

#include <cmath>

namespace {

// One token of a date format: a field ("MMMM", "d", "yyyy") or the literal text between fields.
struct FormatToken {
    QString text;
    bool isField = false;
};

QList<FormatToken> tokenize(const QString &format)
{
    QList<FormatToken> tokens;
    auto appendLiteral = [&tokens](const QString &text) {
        if (!tokens.isEmpty() && !tokens.last().isField)
            tokens.last().text += text;
        else
            tokens.append({text, false});
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text is literal; two quotes in a row stand for one.
            qsizetype end = i + 1;
            QString text;
            while (end < format.size()) {
                if (format.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < format.size() && format.at(end + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        end += 2;
                        continue;
                    }
                    break;
                }
                text += format.at(end++);
            }
            appendLiteral(text.isEmpty() && end == i + 1 ? QStringLiteral("'") : text);
            i = end + 1;
        } else if (c.isLetter() && c.isLower() && QStringLiteral("dMy").contains(c)) {
            qsizetype end = i;
            while (end < format.size() && format.at(end) == c)
                ++end;
            tokens.append({format.mid(i, end - i), true});
            i = end;
        } else if (c == QLatin1Char('M')) {
            qsizetype end = i;
            while (end < format.size() && format.at(end) == c)
                ++end;
            tokens.append({format.mid(i, end - i), true});
            i = end;
        } else {
            appendLiteral(QString(c));
            ++i;
        }
    }
    return tokens;
}

// A literal that starts with a letter is the suffix of the field before it ("年" after the
// year); one that starts with a space or punctuation separates two fields.
bool isSuffix(const FormatToken &token)
{
    return !token.isField && !token.text.isEmpty() && token.text.at(0).isLetter();
}

//! Removes the field at \a index with the literal that belongs to it; answers where the removed tokens began.
qsizetype removeField(QList<FormatToken> &tokens, qsizetype index)
{
    const bool hasNext = index + 1 < tokens.size() && !tokens.at(index + 1).isField;
    const bool hasPrevious = index > 0 && !tokens.at(index - 1).isField;
    if (hasNext && isSuffix(tokens.at(index + 1))) {
        tokens.remove(index, 2);
    } else if (hasPrevious && !isSuffix(tokens.at(index - 1))) {
        tokens.remove(index - 1, 2);
        return index - 1;
    } else if (hasNext) {
        tokens.remove(index, 2);
    } else {
        tokens.remove(index);
    }
    return index;
}

QString quoted(const QString &literal)
{
    QString escaped = literal;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

QString CoarseRelativeTimeText::shortDateFormat(const QLocale &locale, bool withYear)
{
    return shortDateFormat(locale.dateFormat(QLocale::LongFormat), withYear);
}

QString CoarseRelativeTimeText::shortDateFormat(const QString &longFormat, bool withYear)
{
    QList<FormatToken> tokens = tokenize(longFormat);
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        FormatToken &token = tokens[i];
        if (!token.isField)
            continue;
        // The literal before a field may go with it: the walk goes on before what was removed,
        // as everything after it has been looked at already.
        if (token.text.startsWith(QLatin1String("ddd")) || (!withYear && token.text.startsWith(QLatin1Char('y'))))
            i = removeField(tokens, i);
        else if (token.text == QLatin1String("MMMM"))
            token.text = QStringLiteral("MMM");
    }
    QString format;
    for (const FormatToken &token : tokens)
        format += token.isField ? token.text : quoted(token.text);
    return format;
}

QString CoarseRelativeTimeText::coarseDescription(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    // Whole seconds would turn 59.9 s into 59; compare the exact span instead.
    const double elapsed = double(date.msecsTo(now)) / 1000.0;
    if (!(elapsed >= 60))
        return QStringLiteral("Just now");
    const auto minutes = qint64(std::trunc(elapsed / 60));
    if (minutes <= 59)
        return QString::number(minutes) + QStringLiteral(" min ago");
    const auto hours = qint64(std::trunc(elapsed / 3600));
    if (hours <= 23)
        return QString::number(hours) + QStringLiteral(" hr ago");
    const auto days = qint64(std::trunc(elapsed / 86400));
    if (days <= 6)
        return QString::number(days) + QStringLiteral(" d ago");
    const QDate day = date.toLocalTime().date();
    const bool sameYear = day.year() == now.toLocalTime().date().year();
    return locale.toString(day, shortDateFormat(locale, !sameYear)).trimmed();
}

CoarseRelativeTimeTimeline::CoarseRelativeTimeTimeline(QObject *parent)
    : CoarseRelativeTimeTimeline(nullptr, QLocale(), parent)
{
}

CoarseRelativeTimeTimeline::CoarseRelativeTimeTimeline(Scheduler &scheduler, WallClock wallClock, QLocale locale, QObject *parent)
    : CoarseRelativeTimeTimeline(*new RelativeTimeClock(scheduler, std::move(wallClock)), std::move(locale), parent)
{
    m_ownClock.reset(m_clock.data());
}

CoarseRelativeTimeTimeline::CoarseRelativeTimeTimeline(RelativeTimeClock &clock, QLocale locale, QObject *parent)
    : CoarseRelativeTimeTimeline(&clock, std::move(locale), parent)
{
}

CoarseRelativeTimeTimeline::CoarseRelativeTimeTimeline(RelativeTimeClock *clock, QLocale locale, QObject *parent)
    : QObject(parent)
    , m_locale(std::move(locale))
{
    follow(clock);
}

void CoarseRelativeTimeTimeline::classBegin()
{
    // Made by QML: the clock is the one installed on its engine, known once it has a context.
    if (!m_clock)
        follow(DesignContext::clock(qmlEngine(this)));
}

void CoarseRelativeTimeTimeline::follow(RelativeTimeClock *clock)
{
    m_clock = clock;
    if (!clock)
        return;
    connect(clock, &RelativeTimeClock::ticked, this, [this] {
        if (m_watching)
            updateText();
    });
}

CoarseRelativeTimeTimeline::~CoarseRelativeTimeTimeline()
{
    stopWatching();
}

void CoarseRelativeTimeTimeline::setDate(const QDateTime &date)
{
    if (date == m_date)
        return;
    m_date = date;
    Q_EMIT dateChanged();
    restart();
}

void CoarseRelativeTimeTimeline::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    restart();
}

void CoarseRelativeTimeTimeline::restart()
{
    stopWatching();
    if (!m_active || !m_date.isValid() || !m_clock)
        return;
    m_clock->watch();
    m_watching = true;
    updateText();
}

void CoarseRelativeTimeTimeline::stopWatching()
{
    if (m_watching && m_clock)
        m_clock->unwatch();
    m_watching = false;
}

void CoarseRelativeTimeTimeline::updateText()
{
    const QString text = CoarseRelativeTimeText::coarseDescription(m_date, m_clock->now(), m_locale);
    if (text != m_text) {
        m_text = text;
        Q_EMIT textChanged();
    }
}

#include "moc_CoarseRelativeTime.cpp"
