// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardCryptoService.h"

#include "TavikError.h"

ClipboardCryptoService::ClipboardCryptoService()
{
    throw TavikError::encryptionUnavailable(
        QStringLiteral("this version of Tavikly cannot load or create the clipboard key yet."));
}
