// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/DesktopAppearance.h"

#include <QDBusVariant>

/*!
 * \brief The desktop's appearance from the XDG desktop portal, with the palette beside it.
 *
 * Reads "color-scheme" of "org.freedesktop.appearance" and "enable-animations" of
 * "org.gnome.desktop.interface" through org.freedesktop.portal.Settings, and follows its
 * SettingChanged signal. Reads are asynchronous, so the answers arrive after construction;
 * until then, and without a portal, there is no preference and animations stay on.
 */
class PortalDesktopAppearance final : public DesktopAppearance
{
    Q_OBJECT

public:
    explicit PortalDesktopAppearance(QObject *parent = nullptr);

    [[nodiscard]] ColorScheme colorScheme() const override { return m_colorScheme; }
    [[nodiscard]] bool paletteIsDark() const override;
    [[nodiscard]] bool animationsEnabled() const override { return m_animationsEnabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &nameSpace, const QString &key);
    void apply(const QString &nameSpace, const QString &key, const QVariant &value);

    ColorScheme m_colorScheme = ColorScheme::noPreference;
    bool m_animationsEnabled = true;
};
