// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusPillTone.h"

#include "TToken.h"

namespace {

// Turns a status pill's tone into a symbol name and a colour token. Both public functions go
// through one table lookup, so the two come from the same row.
struct ToneLook {
    StatusPillTone tone;
    const char *systemImage;
    // Holding the function rather than the token delays building the token until a colour is asked
    // for.
    const TToken &(*token)();
};

const ToneLook looks[] = {
    {.tone = StatusPillTone::positive, .systemImage = "checkmark.circle.fill", .token = &TToken::positive},
    {.tone = StatusPillTone::neutral, .systemImage = "circle.fill", .token = &TToken::textSecondary},
    {.tone = StatusPillTone::caution, .systemImage = "exclamationmark.triangle.fill", .token = &TToken::caution},
};

const ToneLook &lookOf(StatusPillTone tone)
{
    for (const ToneLook &look : looks) {
        if (look.tone == tone)
            return look;
    }
    // A tone without a row gets the neutral entry by position, so this index must follow any
    // reordering.
    return looks[1];
}

} // namespace

QString systemImage(StatusPillTone tone)
{
    return QString::fromLatin1(lookOf(tone).systemImage);
}

const TToken &colorToken(StatusPillTone tone)
{
    return lookOf(tone).token();
}
