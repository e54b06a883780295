// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QUrl;

/*!
 * \brief What a demonstration run ("--seed-marketing-screenshots") asks of workspaces: one
 * workspace to show, made by the feature that knows what a workspace holds. Main thread only.
 */
class WorkspaceSeeding
{
public:
    virtual ~WorkspaceSeeding() = default;

    //! Makes the demonstration workspace, which opens \a file among its entries, when there is no
    //! workspace yet.
    virtual void seedDemonstrationWorkspace(const QUrl &file) = 0;
};
