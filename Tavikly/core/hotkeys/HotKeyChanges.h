// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HotKeyCoordinator.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TavikError;
// As the settings name it.
using ShortcutTable = QMap<QString, KeyChord>;

/*!
 * \brief The user's changes of the global hot keys' chords, made at once.
 *
 * A change names a hot key's identifier or one of its companions' ("switcher.reverse",
 * "nextDisplay.alternate") and gives a chord, or none to clear it. It is refused, with the
 * reason, when another of our hot keys holds the chord ("Ctrl+Alt+Left is used by Left
 * Half.") or the desktop refuses it ("Alt+Tab is used by the window manager or another app.");
 * the old chord then stays, and stays registered. Of a running module the new bindings are
 * registered before the change is kept, and a refused one puts the old ones back; of a module
 * that does not run the chord is grabbed once under a passing identifier and let go again, so a
 * taken chord is refused all the same.
 *
 * An accepted change is kept in the shortcut table (AppSettings::setChosenShortcuts): a cleared
 * hot key leaves the table, a cleared companion stays in it as a chord without a modifier, and
 * a companion back to its default leaves the table. Its hot key leaves the shortcut conflicts
 * once every binding it has is registered.
 *
 * Main thread only.
 */
class HotKeyChanges : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the environment")

public:
    //! The identifier a chord is grabbed under to try it.
    static inline const QString probeIdentifier = QStringLiteral("tavikly.probe");

    struct Outcome {
        bool isAccepted = false;
        //! Why the change was refused; empty when it was accepted.
        QString reason;
    };

    HotKeyChanges(HotKeyRegistering &registrar, AppSettings &settings, HotKeyCoordinator::Groups groups,
                  QObject *parent = nullptr);

    //! Changes \a identifier to \a chord, or clears it when there is none.
    Outcome change(const QString &identifier, const std::optional<KeyChord> &chord);
    //! Puts \a identifiers back on their default chords, each as a change; the reasons of the refused ones.
    QStringList resetToDefaults(const QStringList &identifiers);
    //! The chord \a identifier has now: its own in the table, or a companion's default.
    [[nodiscard]] std::optional<KeyChord> chord(const QString &identifier) const;

    //! For QML: \a chord is a KeyChord or null; the reason of a refusal, or an empty text.
    Q_INVOKABLE QString changeChord(const QString &identifier, const QVariant &chord);
    Q_INVOKABLE QStringList resetChords(const QStringList &identifiers) { return resetToDefaults(identifiers); }
    //! A KeyChord, or null.
    Q_INVOKABLE QVariant chordValue(const QString &identifier) const;
    Q_INVOKABLE bool isConflicted(const QString &identifier) const;

Q_SIGNALS:
    //! A chord or the conflicts changed: what shows them reads them again.
    void chordsChanged();

private:
    struct Owner {
        const HotKeyCoordinator::Group *group = nullptr;
        const ModuleHotKey *key = nullptr;
    };

    [[nodiscard]] static Owner owner(const QList<HotKeyCoordinator::Group> &groups, const QString &identifier);
    //! The bindings of \a key under \a table: none when the table has no chord for it.
    [[nodiscard]] static QList<HotKeyBinding> bindings(const ModuleHotKey &key, const ShortcutTable &table);
    //! The name of what holds \a chord under \a table, apart from \a identifier; empty when nothing does.
    [[nodiscard]] static QString holder(const QList<HotKeyCoordinator::Group> &groups, const ShortcutTable &table,
                                        const QString &identifier, const KeyChord &chord);
    [[nodiscard]] static QString refusal(const TavikError &error);
    //! Registers what changed from \a before to \a after; the reason when one was refused (all put back).
    [[nodiscard]] std::optional<QString> registerChanged(const QList<HotKeyBinding> &before, const QList<HotKeyBinding> &after);
    [[nodiscard]] std::optional<QString> probe(const KeyChord &chord);

    HotKeyRegistering &m_registrar;
    AppSettings &m_settings;
    HotKeyCoordinator::Groups m_groups;
};
