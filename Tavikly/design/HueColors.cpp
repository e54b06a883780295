// SPDX-License-Identifier: GPL-3.0-or-later
#include "HueColors.h"

#include "AppearanceController.h"

HueColors::HueColors(const THue &hue, AppearanceController &appearance, QObject *parent)
    : QObject(parent)
    , m_hue(hue)
    , m_appearance(appearance)
{
    connect(&m_appearance, &AppearanceController::darkChanged, this, &HueColors::changed);
}

QColor HueColors::resolve(const TToken &token) const
{
    return token.color(m_appearance.colorScheme());
}

HuePresets::HuePresets(AppearanceController &appearance, QObject *parent)
    : QObject(parent)
{
    for (const THue *hue : THue::all())
        m_presets.append(new HueColors(*hue, appearance, this));
}

HueColors *HuePresets::named(const QString &id) const
{
    for (HueColors *hue : m_presets) {
        if (hue->id() == id)
            return hue;
    }
    return nullptr;
}

HuePresets *HuePresets::create(QQmlEngine *, QJSEngine *)
{
    return new HuePresets(*AppearanceController::shared());
}

#include "moc_HueColors.cpp"
