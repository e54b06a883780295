// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class HotKeyChanges;

/*!
 * \brief One hot key's chord as a shortcut field shows and changes it, over the hot-key changes
 * installed on the field's engine (DesignContext).
 *
 * `identifier` names the hot key or a companion ("switcher.reverse"). `text` is the chord's text,
 * or `missingText` when it has none; `reason` is why the last change or reset was refused, empty
 * after one that was accepted. Without hot-key changes there is no chord and nothing changes.
 * Main thread only.
 */
class ShortcutChoice : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY chordChanged)
    Q_PROPERTY(QString missingText READ missingText WRITE setMissingText NOTIFY chordChanged)
    //! A KeyChord, or null.
    Q_PROPERTY(QVariant chord READ chord NOTIFY chordChanged)
    Q_PROPERTY(QString text READ text NOTIFY chordChanged)
    Q_PROPERTY(bool isConflicted READ isConflicted NOTIFY chordChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)

public:
    static inline const QString noneText = QStringLiteral("None");

    explicit ShortcutChoice(QObject *parent = nullptr);

    [[nodiscard]] QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);
    [[nodiscard]] QString missingText() const { return m_missingText; }
    void setMissingText(const QString &text);
    [[nodiscard]] QVariant chord() const;
    [[nodiscard]] QString text() const;
    [[nodiscard]] bool isConflicted() const;
    [[nodiscard]] QString reason() const { return m_reason; }

    //! Uses \a changes in place of the engine's.
    void setChanges(HotKeyChanges *changes);

    //! The recorder's change: \a chord is a KeyChord, or null to clear.
    Q_INVOKABLE void change(const QVariant &chord);
    //! "Reset to Default" of \a identifiers; the refused ones' reasons, one a line, become the reason.
    Q_INVOKABLE void resetToDefaults(const QStringList &identifiers);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void chordChanged();
    void reasonChanged();

private:
    void setReason(const QString &reason);

    QPointer<HotKeyChanges> m_changes;
    QMetaObject::Connection m_watch;
    QString m_identifier;
    QString m_missingText = noneText;
    QString m_reason;
};
