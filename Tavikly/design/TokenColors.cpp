// SPDX-License-Identifier: GPL-3.0-or-later
#include "TokenColors.h"

#include "AppearanceController.h"
#include "DesignContext.h"

TokenColors::TokenColors(AppearanceController *appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance)
{
    if (appearance)
        connect(appearance, &AppearanceController::darkChanged, this, &TokenColors::changed);
}

bool TokenColors::isDark() const
{
    return AppearanceController::schemeOf(m_appearance) == ColorScheme::dark;
}

QColor TokenColors::resolve(const TToken &token) const
{
    return token.color(AppearanceController::schemeOf(m_appearance));
}

TokenColors *TokenColors::create(QQmlEngine *engine, QJSEngine *)
{
    return new TokenColors(DesignContext::appearance(engine));
}

#include "moc_TokenColors.cpp"
