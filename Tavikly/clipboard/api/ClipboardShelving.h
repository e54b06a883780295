// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct ClipboardItem;

/*!
 * \brief Where the clipboard's "Add to Shelf" puts an entry: the shelf implements it, so the
 * clipboard never depends on the shelf. Main thread only.
 */
class ClipboardShelving
{
public:
    virtual ~ClipboardShelving() = default;
    //! Puts \a item on the shelf; true once it is there.
    virtual bool add(const ClipboardItem &item) = 0;
};
