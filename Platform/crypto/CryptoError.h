// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errors/DescribedError.h"

#include <QString>

/*!
 * \brief A failure of the cryptography itself: a key AES does not take, a failed random source.
 *
 * description() is the cipher's own text ("AES-GCM: invalid key length (20 bytes)"); callers let
 * it through unchanged, so it is what the user reads.
 */
class CryptoError : public DescribedError
{
public:
    using DescribedError::DescribedError;
};
