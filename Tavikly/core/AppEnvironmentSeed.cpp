// SPDX-License-Identifier: GPL-3.0-or-later
// The demonstration data of "--seed-marketing-screenshots".
#include "AppEnvironment.h"

#include <QByteArray>

void AppEnvironment::seedMarketingScreenshots(ClipboardService &, WorkspaceService &, ShelfService &)
{
}

QByteArray AppEnvironment::makeSeedImageData()
{
    return {};
}

QString AppEnvironment::demonstrationFolder() const
{
    return {};
}
