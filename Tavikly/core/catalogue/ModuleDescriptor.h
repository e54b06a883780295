// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSection.h"
#include "KeyChord.h"
#include "ModuleID.h"
#include "PermissionRequirement.h"
#include "WindowPreviewKind.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class THue;

//! The choices that change what a module needs.
struct ModulePermissionContext {
    WindowPreviewKind previewKind = WindowPreviewKind::stillThumbnail;
    bool gestureEnabled = false;
};

/*!
 * \brief A module's static description, built once per module type.
 *
 * `requiredModules` holds the modules that must be enabled for this one to run.
 */
struct ModuleDescriptor {
    ModuleID id;
    QString title;
    QString summary;
    QString jobLine;
    QString systemImage;
    const THue *hue = nullptr;
    QSet<ModuleID> requiredModules;
    std::optional<AppSection> section;
    std::function<QList<PermissionRequirement>(const ModulePermissionContext &)> permissions;
};

//! One global hot key to register; the handler runs on the main thread.
struct HotKeyBinding {
    QString identifier;
    KeyChord chord;
    std::function<void()> handler;
};

/*!
 * \brief A user-configurable hot key of a module.
 *
 * `identifier` is the key of the user's chord in the shortcut settings; `companionIdentifiers`
 * are the further registrations the bindings may create, unregistered together with it.
 */
struct ModuleHotKey {
    using Bindings = std::function<QList<HotKeyBinding>(const KeyChord &)>;

    QString identifier;
    QStringList companionIdentifiers;
    Bindings bindings;
    //! The name a refused chord is said to be used by; empty for the module's title.
    QString title{};

    //! Bindings that register exactly one binding: \a identifier, the given chord and \a handler.
    static Bindings singleBinding(const QString &identifier, std::function<void()> handler)
    {
        return [identifier, handler = std::move(handler)](const KeyChord &chord) {
            return QList<HotKeyBinding>{{identifier, chord, handler}};
        };
    }
};

//! A block a module adds to the menu-bar extra; `content` is a QML component.
struct ModuleMenuSection {
    QString id;
    int order = 0;
    QString title;
    bool isCompact = false;
    //! The module panel the block's "More" link opens: the module and the panel's key.
    std::optional<std::pair<ModuleID, QString>> morePanel;
    QUrl content;
};

//! The callbacks the menu-bar content hands to modules.
struct MenuBarActions {
    std::function<void(const ModuleID &, const QString &)> showPanel;
    std::function<void()> back;
    std::function<void(AppSection)> openSection;
};
