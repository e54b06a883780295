// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QString>

class TToken;

//! The tone of a status pill and of a module's status.
enum class StatusPillTone { positive, neutral, caution };

template<>
struct RawEnumTraits<StatusPillTone> {
    static constexpr std::array<std::pair<StatusPillTone, const char *>, 3> cases{{
        {StatusPillTone::positive, "positive"},
        {StatusPillTone::neutral, "neutral"},
        {StatusPillTone::caution, "caution"},
    }};
};

//! The symbol a pill of \a tone shows before its title.
[[nodiscard]] QString systemImage(StatusPillTone tone);
//! The token that colours a pill of \a tone.
[[nodiscard]] const TToken &colorToken(StatusPillTone tone);
