// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "ModelContainerFactory.h"
#include "AppSettings.h"

#include "defaults/JsonFileDefaults.h"
#include "keychain/SecretServiceStore.h"
#include "objectstore/ModelContext.h"

#include <QStringList>

#include <optional>

/*!
 * Sets the user's choice to the clipboard alone and stores \a texts, oldest first, as the
 * application stores copies: in its own store file, sealed under the session keyring's
 * clipboard key, each copied from \a source when one is given. Call inside the test's private
 * folders. False when any step failed.
 */
inline bool storeClipboardEntries(const QStringList &texts, const std::optional<QString> &source = std::nullopt)
{
    JsonFileDefaults defaults;
    defaults.setStringArray(SettingsKeys::enabledModules, {QStringLiteral("clipboardHistory")});
    if (!defaults.synchronize())
        return false;
    const auto container = ModelContainerFactory::make(false);
    SecretServiceStore keyring;
    ClipboardService clipboard(std::make_unique<ModelContext>(container), std::make_shared<ClipboardCryptoService>(keyring),
                               ClipboardRetentionPolicy::standard());
    for (const QString &text : texts)
        clipboard.insert({ClipboardKind::text, text, std::nullopt, {}}, source);
    return clipboard.items().size() == texts.size();
}
