// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScreenGeometryProviding.h"

class Screens;

/*!
 * \brief The notch's display measurements over the desktop's screens (the screens layer).
 *
 * Keeps nothing but the screens it reads, and reads them afresh at every use. A screen without a
 * number is left out. No screen reports a camera housing: every display has no safe area and no
 * strips beside a notch.
 */
class ScreensGeometryProvider final : public ScreenGeometryProviding
{
public:
    explicit ScreensGeometryProvider(Screens &screens)
        : m_screens(screens)
    {
    }

    [[nodiscard]] Screens &screens() const { return m_screens; }

    QList<VeskDisplayGeometry> displays() override;
    //! The QScreen named as the monitor, else the one covering its frame.
    QScreen *screen(quint32 id) override;

private:
    Screens &m_screens;
};
