// SPDX-License-Identifier: GPL-3.0-or-later
// Links of the "tavikly" scheme: parsing, the user's confirmation and carrying them out.
#include "AppEnvironment.h"

#include "TavikRoute.h"

void AppEnvironment::handleURL(const QUrl &)
{
}

bool AppEnvironment::confirmExternalRequestIfNeeded(const TavikRoute &)
{
    return false;
}

QString AppEnvironment::describeExternalRequest(const TavikRoute &route) const
{
    return ExternalRequest::describe(route);
}

ExternalRequestDecision AppEnvironment::presentExternalRequestAlert(const QString &description)
{
    return ExternalRequest::presentAlert(description);
}

void AppEnvironment::runURLCommand(const QString &)
{
}

void AppEnvironment::carryOut(const TavikRoute &)
{
}
