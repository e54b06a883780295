// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LinkQueue.h"

#include <QObject>

class AppServices;

/*!
 * \brief What a link of the "tavikly" scheme does in the application: a window action or a
 * workspace runs its command, a command runs, a surface shows; and how the user is asked about
 * one.
 *
 * Over the application's services, read when a link arrives (the commands exist only once the
 * application has made them). A command runs on a later turn, so a link never runs inside the
 * modal loop that asked about it; a failure is shown as an error banner. Main thread only.
 */
class LinkActions : public QObject, public LinkTarget
{
    Q_OBJECT

public:
    explicit LinkActions(AppServices &services, QObject *parent = nullptr);

    //! A command by its title, as the user knows it; a window or workspace link as its route says.
    [[nodiscard]] QString describeExternalRequest(const TavikRoute &route) const override;
    void carryOut(const TavikRoute &route) override;
    //! Asks the user about a link another program sent.
    [[nodiscard]] static ExternalRequestDecision presentAlert(const QString &description);

private:
    void runCommand(const QString &id);

    AppServices &m_services;
};
