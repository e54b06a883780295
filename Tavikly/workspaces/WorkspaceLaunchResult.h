// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

//! What a workspace or profile launch did.
struct WorkspaceLaunchResult {
    qint64 launchedCount = 0; //!< entries opened without error
    qint64 restoredWindowCount = 0; //!< placements applied
    //! One message per failed entry, in entry order, then at most one for placements never applied.
    QStringList issues;

    bool operator==(const WorkspaceLaunchResult &) const = default;
};
