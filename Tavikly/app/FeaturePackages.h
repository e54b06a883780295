// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class PayloadEncrypting;
class FeaturePackage;

//! The application's feature packages: the one list, in the order of the module catalogue.
namespace FeaturePackages
{
//! What the application hands particular packages when it makes them.
struct Options {
    //! Replaces the keyring's clipboard encryptor (tests); the keyring's when empty.
    std::function<std::shared_ptr<PayloadEncrypting>()> makeClipboardEncryptor;
};

//! One object of every package, in catalogue order.
[[nodiscard]] std::vector<std::unique_ptr<FeaturePackage>> make(const Options &options = {});
//! Registers every package's module descriptors as the module catalogue and its stored
//! entities as the object store's schema (before main(), once).
void registerCatalogue();
} // namespace FeaturePackages
