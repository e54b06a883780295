// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignContext.h"

#include "AppearanceController.h"
#include "RelativeTimeClock.h"

#include <QPointer>
#include <QQmlEngine>

namespace
{
// Kept on the engine itself, so two engines (the application's and a panel's own) may each have theirs.
constexpr const char *appearanceProperty = "tavikAppearance";
constexpr const char *clockProperty = "tavikRelativeTimeClock";

template<typename T>
T *installed(const QQmlEngine *engine, const char *name)
{
    return engine ? qobject_cast<T *>(engine->property(name).value<QObject *>()) : nullptr;
}
} // namespace

void DesignContext::install(QQmlEngine &engine, AppearanceController *appearance, RelativeTimeClock *clock)
{
    engine.setProperty(appearanceProperty, QVariant::fromValue<QObject *>(appearance));
    engine.setProperty(clockProperty, QVariant::fromValue<QObject *>(clock));
}

AppearanceController *DesignContext::appearance(const QQmlEngine *engine)
{
    return installed<AppearanceController>(engine, appearanceProperty);
}

RelativeTimeClock *DesignContext::clock(const QQmlEngine *engine)
{
    return installed<RelativeTimeClock>(engine, clockProperty);
}
