// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

struct ModuleDescriptor;

//! One switch of the module toggle list: a module and whether the set holds it.
class ModuleToggleRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows belong to a ModuleToggleListModel")
    Q_PROPERTY(QString moduleId READ moduleId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(QString systemImage READ systemImage CONSTANT)
    Q_PROPERTY(QString hue READ hue CONSTANT)
    Q_PROPERTY(bool isOn READ isOn NOTIFY isOnChanged)

public:
    ModuleToggleRow(const ModuleDescriptor &descriptor, QObject *parent);

    [[nodiscard]] QString moduleId() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QString systemImage() const;
    //! The id of the module's accent preset.
    [[nodiscard]] QString hue() const;
    [[nodiscard]] bool isOn() const { return m_isOn; }
    void setOn(bool on);

Q_SIGNALS:
    void isOnChanged();

private:
    const ModuleDescriptor &m_descriptor;
    bool m_isOn = false;
};

//! One card of the list: a module that requires nothing, and the modules that require it.
class ModuleToggleCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Cards belong to a ModuleToggleListModel")
    Q_PROPERTY(ModuleToggleRow *root READ root CONSTANT)
    Q_PROPERTY(QList<ModuleToggleRow *> dependents READ dependents CONSTANT)
    Q_PROPERTY(bool showsDependents READ showsDependents NOTIFY showsDependentsChanged)

public:
    ModuleToggleCard(ModuleToggleRow *root, QList<ModuleToggleRow *> dependents, QObject *parent);

    [[nodiscard]] ModuleToggleRow *root() const { return m_root; }
    [[nodiscard]] QList<ModuleToggleRow *> dependents() const { return m_dependents; }
    //! Dependents show only while the root is on, and only when it has any.
    [[nodiscard]] bool showsDependents() const { return m_root->isOn() && !m_dependents.isEmpty(); }

Q_SIGNALS:
    void showsDependentsChanged();

private:
    ModuleToggleRow *m_root;
    QList<ModuleToggleRow *> m_dependents;
};

/*!
 * \brief The feature switches: a card per module that requires nothing, its dependents inside.
 *
 * The set of enabled modules belongs to the owner, who assigns it; the list only shows it.
 * Switching a row asks the catalogue for the whole new set (switching a module on adds what it
 * requires, switching it off removes what requires it) and hands that set to the owner through
 * enabledModulesEdited(), which may then assign it. Rows always show the assigned set, never a
 * value of their own. Main thread only.
 */
class ModuleToggleListModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList enabledModules READ enabledModuleNames WRITE setEnabledModuleNames NOTIFY enabledModulesChanged)
    Q_PROPERTY(QList<ModuleToggleCard *> cards READ cards CONSTANT)

public:
    explicit ModuleToggleListModel(QObject *parent = nullptr);

    [[nodiscard]] const QSet<ModuleID> &enabledModules() const { return m_enabled; }
    void setEnabledModules(const QSet<ModuleID> &enabled);
    //! Catalogue order, then ids the catalogue does not know in text order.
    [[nodiscard]] QStringList enabledModuleNames() const;
    void setEnabledModuleNames(const QStringList &names);

    [[nodiscard]] QList<ModuleToggleCard *> cards() const { return m_cards; }

    //! The set switching \a moduleId on or off would give; the current set stays as it is.
    [[nodiscard]] QSet<ModuleID> editedSet(const ModuleID &moduleId, bool on) const;
    //! Reports the set switching \a moduleId on or off gives, for the owner to assign.
    Q_INVOKABLE void setModuleEnabled(const QString &moduleId, bool on);

    [[nodiscard]] static QStringList names(const QSet<ModuleID> &modules);

Q_SIGNALS:
    void enabledModulesChanged();
    //! A switch asks for \a modules (the whole new set) to become the enabled modules.
    void enabledModulesEdited(const QStringList &modules);

private:
    QSet<ModuleID> m_enabled;
    QList<ModuleToggleCard *> m_cards;
    QList<ModuleToggleRow *> m_rows;
};
