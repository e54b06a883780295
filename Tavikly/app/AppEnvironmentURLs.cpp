// SPDX-License-Identifier: GPL-3.0-or-later
// Links of the "tavikly" scheme: what the link queue asks of the application.
#include "AppEnvironment.h"

#include "LinkQueue.h"

void AppEnvironment::handleURL(const QUrl &url)
{
    handleURLs({url});
}

void AppEnvironment::handleURLs(const QList<QUrl> &urls)
{
    m_links->handle(urls);
}
