// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppBanner.h"

QString AppBanner::styleName() const
{
    switch (style) {
    case Style::success:
        return QStringLiteral("success");
    case Style::information:
        return QStringLiteral("information");
    case Style::error:
        return QStringLiteral("error");
    }
    return QString();
}

#include "moc_AppBanner.cpp"
