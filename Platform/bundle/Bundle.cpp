// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bundle.h"

#include <QMutex>

namespace
{
QMutex s_mutex;
std::optional<QString> s_identifier;
} // namespace

std::optional<QString> Bundle::identifier()
{
    QMutexLocker lock(&s_mutex);
    return s_identifier;
}

void Bundle::setIdentifier(const QString &identifier)
{
    QMutexLocker lock(&s_mutex);
    s_identifier = identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier);
}
