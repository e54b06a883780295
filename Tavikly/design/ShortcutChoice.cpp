// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutChoice.h"

#include "DesignContext.h"
#include "HotKeyChanges.h"

#include <QQmlEngine>

ShortcutChoice::ShortcutChoice(QObject *parent)
    : QObject(parent)
{
}

void ShortcutChoice::componentComplete()
{
    if (!m_changes)
        setChanges(DesignContext::hotKeyChanges(qmlEngine(this)));
}

void ShortcutChoice::setChanges(HotKeyChanges *changes)
{
    disconnect(m_watch);
    m_changes = changes;
    if (changes)
        m_watch = connect(changes, &HotKeyChanges::chordsChanged, this, &ShortcutChoice::chordChanged);
    Q_EMIT chordChanged();
}

void ShortcutChoice::setIdentifier(const QString &identifier)
{
    if (m_identifier == identifier)
        return;
    m_identifier = identifier;
    Q_EMIT chordChanged();
}

void ShortcutChoice::setMissingText(const QString &text)
{
    if (m_missingText == text)
        return;
    m_missingText = text;
    Q_EMIT chordChanged();
}

QVariant ShortcutChoice::chord() const
{
    return m_changes ? m_changes->chordValue(m_identifier) : QVariant();
}

QString ShortcutChoice::text() const
{
    const std::optional<KeyChord> chord = m_changes ? m_changes->chord(m_identifier) : std::nullopt;
    return chord ? chord->displayText() : m_missingText;
}

bool ShortcutChoice::isConflicted() const
{
    return m_changes && m_changes->isConflicted(m_identifier);
}

void ShortcutChoice::change(const QVariant &chord)
{
    if (m_changes)
        setReason(m_changes->changeChord(m_identifier, chord));
    // A refused chord leaves the table as it was; the recorder shows the kept one again.
    Q_EMIT chordChanged();
}

void ShortcutChoice::resetToDefaults(const QStringList &identifiers)
{
    if (m_changes)
        setReason(m_changes->resetToDefaults(identifiers).join(QLatin1Char('\n')));
}

void ShortcutChoice::setReason(const QString &reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    Q_EMIT reasonChanged();
}

#include "moc_ShortcutChoice.cpp"
