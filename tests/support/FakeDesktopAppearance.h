// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/DesktopAppearance.h"

//! A desktop whose appearance a test sets by hand; each setter notifies on a real change.
class FakeDesktopAppearance final : public DesktopAppearance
{
public:
    using DesktopAppearance::DesktopAppearance;

    [[nodiscard]] ColorScheme colorScheme() const override { return m_colorScheme; }
    [[nodiscard]] bool paletteIsDark() const override { return m_paletteIsDark; }
    [[nodiscard]] bool animationsEnabled() const override { return m_animationsEnabled; }

    void setColorScheme(ColorScheme scheme) { update(m_colorScheme, scheme); }
    void setPaletteIsDark(bool dark) { update(m_paletteIsDark, dark); }
    void setAnimationsEnabled(bool enabled) { update(m_animationsEnabled, enabled); }

private:
    template<typename T>
    void update(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    ColorScheme m_colorScheme = ColorScheme::noPreference;
    bool m_paletteIsDark = false;
    bool m_animationsEnabled = true;
};
