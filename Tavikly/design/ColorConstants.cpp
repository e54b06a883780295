// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorConstants.h"

#include "AppearanceController.h"
#include "DesignContext.h"

// Hands QML theme colours for the appearance's current scheme: every read works the colour out
// afresh, and a flip of the controller's dark state is passed on as changed(), which makes
// bindings read again.
ColorConstants::ColorConstants(AppearanceController *appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance)
{
    if (appearance)
        connect(appearance, &AppearanceController::darkChanged, this, &ColorConstants::changed);
}

QColor ColorConstants::resolve(const TToken &token) const
{
    return token.color(AppearanceController::schemeOf(m_appearance));
}

ColorConstants *ColorConstants::create(QQmlEngine *engine, QJSEngine *)
{
    return new ColorConstants(DesignContext::appearance(engine));
}

#include "moc_ColorConstants.cpp"
