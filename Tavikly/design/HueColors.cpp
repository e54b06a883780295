// SPDX-License-Identifier: GPL-3.0-or-later
#include "HueColors.h"

#include "AppearanceController.h"
#include "DesignContext.h"

HueColors::HueColors(const THue &hue, AppearanceController *appearance, QObject *parent)
    : QObject(parent)
    , m_hue(hue)
    , m_appearance(appearance)
{
    if (appearance)
        connect(appearance, &AppearanceController::darkChanged, this, &HueColors::changed);
}

QColor HueColors::resolve(const TToken &token) const
{
    return token.color(AppearanceController::schemeOf(m_appearance));
}

HuePresets::HuePresets(AppearanceController *appearance, QObject *parent)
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

HuePresets *HuePresets::create(QQmlEngine *engine, QJSEngine *)
{
    return new HuePresets(DesignContext::appearance(engine));
}

#include "moc_HueColors.cpp"
