// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppearancePreference.h"
#include "TToken.h"

#include <QString>
#include <QTest>

Q_DECLARE_METATYPE(AppearancePreference)

//! The colour scheme a component shows under \a preference.
inline ColorScheme schemeOf(AppearancePreference preference)
{
    return preference == AppearancePreference::dark ? ColorScheme::dark : ColorScheme::light;
}

//! One row per appearance, light then dark, in a column "preference".
inline void addAppearanceRows()
{
    QTest::addColumn<AppearancePreference>("preference");
    QTest::newRow("light") << AppearancePreference::light;
    QTest::newRow("dark") << AppearancePreference::dark;
}

//! A page of the surface colour around the component under test.
inline QString page(const QString &body)
{
    return QStringLiteral("Rectangle { color: TToken.surface\n%1\n}").arg(body);
}
