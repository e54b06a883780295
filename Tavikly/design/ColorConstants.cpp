// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorConstants.h"

#include "AppearanceController.h"

ColorConstants::ColorConstants(AppearanceController &appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance)
{
    connect(&m_appearance, &AppearanceController::darkChanged, this, &ColorConstants::changed);
}

QColor ColorConstants::resolve(const TToken &token) const
{
    return token.color(m_appearance.colorScheme());
}

ColorConstants *ColorConstants::create(QQmlEngine *, QJSEngine *)
{
    return new ColorConstants(*AppearanceController::shared());
}

#include "moc_ColorConstants.cpp"
