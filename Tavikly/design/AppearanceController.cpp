// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceController.h"

#include "DesignContext.h"

#include "appearance/DesktopAppearance.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>

namespace
{
// Combines a preference with the desktop's settings into two flags, dark and reduced motion.
// Construction, a new provider, applyPreference() and the desktop's changed signal all end in
// resolve(), which works out both flags afresh and signals only real differences. create() hands
// QML the controller already installed on its engine instead of making one.
Q_LOGGING_CATEGORY(lcAppearance, "tavikly.design")
} // namespace

AppearanceController::AppearanceController(DesktopAppearance &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_provider([] { return AppearancePreference::system; })
{
    connect(&m_desktop, &DesktopAppearance::changed, this, &AppearanceController::resolve);
    resolve();
}

void AppearanceController::setPreferenceProvider(PreferenceProvider provider)
{
    // An empty std::function would throw when resolve() calls it, so one that answers system takes
    // its place.
    m_provider = provider ? std::move(provider) : PreferenceProvider([] { return AppearancePreference::system; });
    resolve();
}

void AppearanceController::applyPreference()
{
    resolve();
}

void AppearanceController::resolve()
{
    bool dark = false;
    switch (m_provider()) {
    case AppearancePreference::light: dark = false; break;
    case AppearancePreference::dark: dark = true; break;
    case AppearancePreference::system:
        switch (m_desktop.colorScheme()) {
        case DesktopAppearance::ColorScheme::preferDark: dark = true; break;
        case DesktopAppearance::ColorScheme::preferLight: dark = false; break;
        case DesktopAppearance::ColorScheme::noPreference: dark = m_desktop.paletteIsDark(); break;
        }
        break;
    }
    // Stored before the signal, so handlers read the new value; reduced motion is settled
    // afterwards, so a darkChanged handler can still see its old value.
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT darkChanged();
    }
    const bool reduceMotion = !m_desktop.animationsEnabled();
    if (reduceMotion != m_reduceMotion) {
        m_reduceMotion = reduceMotion;
        Q_EMIT reduceMotionChanged();
    }
}

AppearanceController *AppearanceController::create(QQmlEngine *engine, QJSEngine *)
{
    AppearanceController *controller = DesignContext::appearance(engine);
    if (!controller) {
        qCWarning(lcAppearance) << "No appearance was installed on this engine";
        return nullptr;
    }
    // Without this the engine would own the singleton and delete it along with itself.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

#include "moc_AppearanceController.cpp"
