// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerSettingsModel.h"

#include "AppSettings.h"
#include "WindowViewServices.h"

#include <algorithm>
#include <cmath>

// Bridges the stored window gap and the slider: reads and writes both pass through sliderValue(),
// while a changed setting or replaced services emit gapChanged so that the page reads again.
// Without services the default gap is shown and writes are dropped.
double WindowManagerSettingsModel::sliderValue(double gap)
{
    // NaN compares false with both bounds, so std::clamp would hand it back unchanged.
    if (std::isnan(gap))
        return minimumGapValue;
    return std::clamp(gap, minimumGapValue, maximumGapValue);
}

QString WindowManagerSettingsModel::gapLabel(double gap)
{
    // Clamping comes first, which keeps the integer cast in range even for an infinite gap.
    return QStringLiteral("%1 px").arg(static_cast<long long>(std::trunc(sliderValue(gap))));
}

WindowManagerSettingsModel::WindowManagerSettingsModel(QObject *parent)
    : WindowServicesModel(parent)
{
}

QList<QMetaObject::Connection> WindowManagerSettingsModel::watch(WindowViewServices &services)
{
    return {connect(&services.settings(), &AppSettings::windowGapChanged, this, &WindowManagerSettingsModel::gapChanged)};
}

void WindowManagerSettingsModel::servicesReplaced()
{
    Q_EMIT gapChanged();
}

double WindowManagerSettingsModel::storedGap() const
{
    return m_services ? m_services->settings().windowGap() : AppSettings::defaultWindowGap;
}

double WindowManagerSettingsModel::gap() const
{
    return sliderValue(storedGap());
}

void WindowManagerSettingsModel::setGap(double gap)
{
    if (m_services)
        m_services->settings().setWindowGap(sliderValue(gap));
}
