// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSnapshot.h"

QString WindowSnapshot::identifier(qint32 processIdentifier, qsizetype position, const QString &title)
{
    // Joined, not formatted: a title may itself contain "%1".
    return QString::number(processIdentifier) + u'-' + QString::number(position) + u'-' + title;
}
