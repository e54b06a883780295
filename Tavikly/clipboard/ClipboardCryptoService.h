// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/*!
 * \brief Seals and opens clipboard payloads with the clipboard key from the Secret Service.
 *
 * Made without key data, it loads the clipboard key or creates and stores a new one. That
 * is not built yet: the constructor always throws TavikError::encryptionUnavailable, so
 * whoever makes one continues without an encryptor (the clipboard service then pauses
 * monitoring and says why). Sealing, opening and the key itself join this class with the
 * clipboard's encryption.
 */
class ClipboardCryptoService
{
public:
    //! \throws TavikError (encryptionUnavailable), always for now.
    ClipboardCryptoService();
};
