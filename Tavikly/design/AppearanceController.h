// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppearancePreference.h"
#include "TToken.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class DesktopAppearance;
class QJSEngine;
class QQmlEngine;

/*!
 * \brief Decides whether the application draws light or dark, and whether it animates.
 *
 * Dark follows the appearance setting when it names light or dark; under "system" it follows
 * the desktop's colour-scheme preference, and without one the palette. The setting is read
 * through a provider, again on every applyPreference(); the desktop side is followed as it
 * changes. Reduced motion follows the desktop's animation preference. Main thread only.
 *
 * Views reach the one controller as the QML singleton "Appearance"; the application (or a
 * test) makes it and installs it on each engine it makes (DesignContext) before QML first asks
 * for it, and hands it to the widgets that follow it.
 */
class AppearanceController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Appearance)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    using PreferenceProvider = std::function<AppearancePreference()>;

    //! Follows \a desktop, which must outlive the controller. The preference starts as system.
    explicit AppearanceController(DesktopAppearance &desktop, QObject *parent = nullptr);

    [[nodiscard]] bool isDark() const { return m_dark; }
    [[nodiscard]] ColorScheme colorScheme() const { return m_dark ? ColorScheme::dark : ColorScheme::light; }
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }

    //! Reads the setting through \a provider from now on, and applies it at once.
    void setPreferenceProvider(PreferenceProvider provider);
    //! Reads the setting again, for when it has changed.
    Q_INVOKABLE void applyPreference();

    //! \a appearance's colour scheme; light when there is none.
    [[nodiscard]] static ColorScheme schemeOf(const AppearanceController *appearance)
    {
        return appearance ? appearance->colorScheme() : ColorScheme::light;
    }
    //! For QML: the controller installed on \a engine (DesignContext); none, with a warning, when none was.
    static AppearanceController *create(QQmlEngine *engine, QJSEngine *);

Q_SIGNALS:
    void darkChanged();
    void reduceMotionChanged();

private:
    void resolve();

    DesktopAppearance &m_desktop;
    PreferenceProvider m_provider;
    bool m_dark = false;
    bool m_reduceMotion = false;
};
