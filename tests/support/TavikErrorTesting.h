// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikError.h"

#include <optional>

//! Runs \a body and returns the TavikError it throws, or nothing when it throws none.
template<typename Body>
std::optional<TavikError> errorOf(Body body)
{
    try {
        body();
    } catch (const TavikError &error) {
        return error;
    }
    return std::nullopt;
}
