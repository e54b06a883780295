// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScreenGeometryProviding.h"

class Screens;

/*!
 * \brief The notch's display measurements over the desktop's screens (the screens layer).
 *
 * Keeps nothing but the screens it reads, and reads them afresh at every use.
 */
class ScreensGeometryProvider final : public ScreenGeometryProviding
{
public:
    explicit ScreensGeometryProvider(Screens &screens)
        : m_screens(screens)
    {
    }

    [[nodiscard]] Screens &screens() const { return m_screens; }

private:
    Screens &m_screens;
};
