// SPDX-License-Identifier: GPL-3.0-or-later
#include "TokenColors.h"

#include "AppearanceController.h"

TokenColors::TokenColors(AppearanceController &appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance)
{
    connect(&m_appearance, &AppearanceController::darkChanged, this, &TokenColors::changed);
}

bool TokenColors::isDark() const
{
    return m_appearance.isDark();
}

QColor TokenColors::resolve(const TToken &token) const
{
    return token.color(m_appearance.colorScheme());
}

TokenColors *TokenColors::create(QQmlEngine *, QJSEngine *)
{
    return new TokenColors(*AppearanceController::shared());
}

#include "moc_TokenColors.cpp"
