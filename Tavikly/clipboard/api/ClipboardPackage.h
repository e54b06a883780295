// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FeaturePackage.h"

#include <functional>
#include <memory>

class ClipboardKeyring;
class ClipboardService;
class ClipboardViewServices;
class PayloadEncrypting;
enum class ClipboardKeyAttempt;

//! The encrypted clipboard: its service over the object store and the keyring (published also as
//! ClipboardHistory), the services its views take, its image provider, its module and its page
//! on the notch.
class ClipboardPackage final : public FeaturePackage
{
public:
    //! Makes the encryptor, loading or creating its key; throws when it cannot.
    using MakeEncryptor = std::function<std::shared_ptr<PayloadEncrypting>()>;

    //! \a makeEncryptor replaces the keyring's encryptor (tests); the application's keyring's when
    //! empty, read without waiting for the keyring. The key is first asked for when the clipboard
    //! module starts after setup.
    explicit ClipboardPackage(MakeEncryptor makeEncryptor = {});
    ~ClipboardPackage() override;

    [[nodiscard]] QList<const ModuleDescriptor *> moduleDescriptors() const override;
    [[nodiscard]] QList<const EntityDescription *> storedEntities() const override;
    void initialize(AppServices &app) override;
    void extensionsInitialized(AppServices &app) override;
    [[nodiscard]] std::vector<std::unique_ptr<TavikModule>> makeModules(AppServices &app) override;

private:
    std::shared_ptr<PayloadEncrypting> openEncryptor(AppServices &app, ClipboardKeyAttempt attempt);
    void readEncryptor(AppServices &app, ClipboardKeyAttempt attempt, std::function<void(std::shared_ptr<PayloadEncrypting>)> read);

    MakeEncryptor m_makeEncryptor;
    std::unique_ptr<ClipboardService> m_service;
    // After the service, so it goes first and stops listening to a prompt still up.
    std::unique_ptr<ClipboardKeyring> m_keyring;
    // After the service, which it refers to, so it goes first.
    std::unique_ptr<ClipboardViewServices> m_viewServices;
};
