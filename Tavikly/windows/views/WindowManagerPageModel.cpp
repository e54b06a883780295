// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerPageModel.h"

#include "AppSettings.h"
#include "WindowViewServices.h"

// Feeds the window manager page with tile records, status texts and button handlers. Changed
// shortcuts, changed conflicts and replaced services all end in tilesChanged, which the
// constructor wires to a rebuild of the records from tileValues(). Permission answers take a
// separate path: the read and the request both hand their result to setPermissionState(), and the
// status texts and perform() go by that state. Until services are set, tiles carry the fallback
// caption and the buttons do nothing.
WindowManagerPageModel::WindowManagerPageModel(QObject *parent)
    : WindowServicesModel(parent)
{
    // Fills the list at once, because no signal has fired yet; with no services the tiles read as
    // unassigned and free of conflict.
    m_tiles.setRecords(tileValues());
    connect(this, &WindowManagerPageModel::tilesChanged, this, [this] { m_tiles.setRecords(tileValues()); });
}

QList<QMetaObject::Connection> WindowManagerPageModel::watch(WindowViewServices &services)
{
    AppSettings &settings = services.settings();
    return {connect(&settings, &AppSettings::shortcutsChanged, this, &WindowManagerPageModel::tilesChanged),
            connect(&settings, &AppSettings::shortcutConflictsChanged, this, &WindowManagerPageModel::tilesChanged)};
}

void WindowManagerPageModel::servicesReplaced()
{
    Q_EMIT tilesChanged();
}

QString WindowManagerPageModel::statusTitle() const
{
    return isAccessibilityReady() ? QStringLiteral("Accessibility ready") : QStringLiteral("Permission required");
}

QString WindowManagerPageModel::statusTone() const
{
    return isAccessibilityReady() ? QStringLiteral("positive") : QStringLiteral("caution");
}

QString WindowManagerPageModel::shortcutText(WindowAction action) const
{
    const QString missing = QStringLiteral("No shortcut assigned");
    return m_services ? windowShortcutText(action, m_services->settings().shortcuts(), missing) : missing;
}

QList<WindowManagerPageModel::Tile> WindowManagerPageModel::tileValues() const
{
    QList<Tile> tiles;
    // Only the action's own identifier is looked up among the conflicts, so a conflict on its
    // alternate chord leaves the tile unmarked.
    for (WindowAction action : allCases<WindowAction>())
        tiles.append({action, shortcutText(action), m_services && m_services->settings().shortcutConflicts().contains(rawValue(action))});
    return tiles;
}

QStringList WindowManagerPageModel::shortcutIdentifiers()
{
    QStringList identifiers;
    for (WindowAction action : allCases<WindowAction>()) {
        identifiers.append(rawValue(action));
        // An empty alternate means the action has no second chord; without this test a blank
        // identifier would enter the list.
        if (const QString alternate = alternateIdentifier(action); !alternate.isEmpty())
            identifiers.append(alternate);
    }
    return identifiers;
}

QVariantList WindowManagerPageModel::alternates()
{
    QVariantList list;
    for (WindowAction action : allCases<WindowAction>()) {
        if (const QString alternate = alternateIdentifier(action); !alternate.isEmpty())
            list.append(QVariantMap{{QStringLiteral("identifier"), alternate}, {QStringLiteral("title"), title(action)}});
    }
    return list;
}

void WindowManagerPageModel::refreshPermission()
{
    if (!m_services)
        return;
    // The weak pointer lets an answer that arrives after the model's destruction be dropped
    // instead of reaching a deleted object.
    m_services->permissions().state(PermissionKind::accessibility, [self = QPointer(this)](PermissionState state) {
        if (self)
            self->setPermissionState(state);
    });
}

void WindowManagerPageModel::requestPermission()
{
    if (!m_services)
        return;
    m_services->permissions().requestSystemAccess(PermissionKind::accessibility, [self = QPointer(this)](PermissionState state) {
        if (self)
            self->setPermissionState(state);
    });
}

void WindowManagerPageModel::openSystemSettings()
{
    if (m_services)
        m_services->permissions().openSystemSettings(PermissionKind::accessibility);
}

void WindowManagerPageModel::perform(const QString &action)
{
    const auto known = fromRawValue<WindowAction>(action);
    // Has to come before the dereference below, since an unrecognised name yields an empty
    // optional.
    if (!m_services || !known || !isAccessibilityReady())
        return;
    m_services->performWindowAction(*known);
}

void WindowManagerPageModel::setPermissionState(PermissionState state)
{
    // An answer equal to the current state emits nothing, so repeated checks do not re-evaluate
    // the page's bindings.
    if (m_permissionState == state)
        return;
    m_permissionState = state;
    Q_EMIT permissionStateChanged();
}
