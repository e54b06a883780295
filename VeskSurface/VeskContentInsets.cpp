// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskContentInsets.h"

#include <algorithm>

// Each field is clipped on its own: {0, 8, 8, 8} reduced by 3 gives {0, 5, 5, 5}.
VeskContentInsets VeskContentInsets::reduced(double amount) const
{
    const auto less = [amount](double value) { return std::max(value - amount, 0.0); };
    return VeskContentInsets{less(top), less(bottom), less(leading), less(trailing)};
}

#include "moc_VeskContentInsets.cpp"
