// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

/*!
 * \brief What the desktop says about light or dark and about animations.
 *
 * The colour-scheme values are the desktop portal's own (0 no preference, 1 prefer dark,
 * 2 prefer light). Values may arrive after construction; changed() fires on every real change.
 * Main thread only.
 */
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    enum class ColorScheme { noPreference = 0, preferDark = 1, preferLight = 2 };

    using QObject::QObject;

    //! The desktop's colour-scheme preference; noPreference when it states none or cannot be asked.
    [[nodiscard]] virtual ColorScheme colorScheme() const = 0;
    //! Whether the application palette is a dark one (light text on a dark window).
    [[nodiscard]] virtual bool paletteIsDark() const = 0;
    //! False when the desktop asks applications not to animate.
    [[nodiscard]] virtual bool animationsEnabled() const = 0;

Q_SIGNALS:
    void changed();
};
