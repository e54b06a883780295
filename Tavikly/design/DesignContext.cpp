// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignContext.h"

#include "AppearanceController.h"
#include "HotKeyChanges.h"
#include "RelativeTimeClock.h"

#include <QPointer>
#include <QQmlEngine>

namespace
{
// Kept on the engine itself, so two engines (the application's and a panel's own) may each have theirs.
constexpr const char *appearanceProperty = "tavikAppearance";
constexpr const char *clockProperty = "tavikRelativeTimeClock";
constexpr const char *keySymbolsProperty = "tavikKeySymbols";
constexpr const char *hotKeyChangesProperty = "tavikHotKeyChanges";

// Reads back what the install functions stored. A null engine, a property that was never set and
// an object of another type all give null.
template<typename T>
T *installed(const QQmlEngine *engine, const char *name)
{
    return engine ? qobject_cast<T *>(engine->property(name).value<QObject *>()) : nullptr;
}
} // namespace

void DesignContext::install(QQmlEngine &engine, AppearanceController *appearance, RelativeTimeClock *clock)
{
    // Stored as a QObject pointer, not as its own type, because installed() asks the variant for
    // exactly that. The engine takes no ownership, and a second call replaces the first.
    engine.setProperty(appearanceProperty, QVariant::fromValue<QObject *>(appearance));
    engine.setProperty(clockProperty, QVariant::fromValue<QObject *>(clock));
}

void DesignContext::installKeySymbols(QQmlEngine &engine, KeySymbols *keys)
{
    // Not an object: kept as a plain pointer.
    engine.setProperty(keySymbolsProperty, QVariant::fromValue(static_cast<void *>(keys)));
}

void DesignContext::installHotKeyChanges(QQmlEngine &engine, HotKeyChanges *changes)
{
    engine.setProperty(hotKeyChangesProperty, QVariant::fromValue<QObject *>(changes));
}

AppearanceController *DesignContext::appearance(const QQmlEngine *engine)
{
    return installed<AppearanceController>(engine, appearanceProperty);
}

RelativeTimeClock *DesignContext::clock(const QQmlEngine *engine)
{
    return installed<RelativeTimeClock>(engine, clockProperty);
}

KeySymbols *DesignContext::keySymbols(const QQmlEngine *engine)
{
    // A void pointer cannot be checked as installed() checks its objects, so this cast relies on
    // the property having been written by installKeySymbols() with the same type.
    return engine ? static_cast<KeySymbols *>(engine->property(keySymbolsProperty).value<void *>()) : nullptr;
}

HotKeyChanges *DesignContext::hotKeyChanges(const QQmlEngine *engine)
{
    return installed<HotKeyChanges>(engine, hotKeyChangesProperty);
}
