// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CryptoError.h"

#include <gcrypt.h>

#include <QString>

namespace Gcrypt
{
/*!
 * \brief Makes libgcrypt usable; cheap after the first call.
 *
 * Only the version check: the library is shared with libsystemd, which ends the initialisation
 * itself should it ever need the library, and must find it open then. Nothing here asks for
 * libgcrypt's secure memory.
 */
inline void ready()
{
    static const bool checked = gcry_check_version(nullptr) != nullptr;
    if (!checked)
        throw CryptoError(QStringLiteral("libgcrypt could not be initialised."));
}

[[noreturn]] inline void failed(const char *what, gcry_error_t error)
{
    throw CryptoError(QStringLiteral("%1 failed in libgcrypt: %2").arg(QLatin1String(what), QString::fromUtf8(gcry_strerror(error))));
}
} // namespace Gcrypt
