// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errors/DescribedError.h"

#include <QString>

/*!
 * \brief A failure of the object store: opening a container, fetching or saving.
 *
 * description() is a sentence for people (it goes to the log and, through the callers, into
 * banners); it names the store file or entity and the underlying SQLite message.
 */
class StoreError : public DescribedError
{
public:
    using DescribedError::DescribedError;
};
