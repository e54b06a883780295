// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>

//! The form the chrome is laid out in: hugging the notch, or a free-standing body below the top panel.
enum class VeskChromeForm { notch, floating };

inline size_t qHash(VeskChromeForm form, size_t seed = 0) noexcept
{
    return qHash(int(form), seed);
}
