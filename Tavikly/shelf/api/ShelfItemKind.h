// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QHashFunctions>

/*!
 * \brief What a shelf entry refers to, and so what its value holds: a file's or folder's path,
 * a clipboard item's id, or a link (reserved: the shelf makes no link entries).
 *
 * Stored as the raw value in the shelf's JSON.
 */
enum class ShelfItemKind { file, folder, clipboard, url };

template<>
struct RawEnumTraits<ShelfItemKind> {
    static constexpr std::array<std::pair<ShelfItemKind, const char *>, 4> cases{{
        {ShelfItemKind::file, "file"},
        {ShelfItemKind::folder, "folder"},
        {ShelfItemKind::clipboard, "clipboard"},
        {ShelfItemKind::url, "url"},
    }};
};

inline size_t qHash(ShelfItemKind kind, size_t seed = 0) noexcept
{
    return qHash(rawValue(kind), seed);
}
