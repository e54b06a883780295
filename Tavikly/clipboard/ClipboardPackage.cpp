// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardPackage.h"

#include "AppServices.h"
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardModule.h"
#include "ClipboardRecord.h"
#include "ClipboardService.h"
#include "ClipboardShelving.h"
#include "ClipboardViewServices.h"
#include "ModuleRegistry.h"
#include "TavikError.h"

#include "accessibility/Accessibility.h"
#include "log/Log.h"
#include "objectstore/ModelContext.h"

// Wires the clipboard history into the application. initialize() builds the service over a model
// context of its own, connects it to the system, loads the records, and then publishes it together
// with its view services. The encryptor comes from openEncryptor(), at start-up and again when the
// service asks for one. The callbacks handed out hold this object or the AppServices by address,
// so both must still exist whenever one runs.
ClipboardPackage::ClipboardPackage(MakeEncryptor makeEncryptor)
    : m_makeEncryptor(std::move(makeEncryptor))
{
}

ClipboardPackage::~ClipboardPackage() = default;

QList<const ModuleDescriptor *> ClipboardPackage::moduleDescriptors() const
{
    return {&ClipboardModule::staticDescriptor()};
}

QList<const EntityDescription *> ClipboardPackage::storedEntities() const
{
    return {&ClipboardRecord::entity()};
}

void ClipboardPackage::initialize(AppServices &app)
{
    // A null encryptor is accepted here: the service then starts with its storage error set and
    // lists no items until it gets a key.
    m_service = std::make_unique<ClipboardService>(std::make_unique<ModelContext>(app.sharedModelContainer()), openEncryptor(app),
                                                   ClipboardRetentionPolicy::standard());
    // Clearing a history whose key was unavailable is the reset that lets it try the key again.
    m_service->setEncryptorFactory([this, &app]() -> std::shared_ptr<PayloadEncrypting> { return openEncryptor(app); });
    // Paste-back waits on this scheduler too, and gives up without it or without the workspace and
    // keystrokes set next.
    m_service->setPasteboard(&app.pasteboard(), &app.scheduler());
    m_service->setPasteBack(&app.systemWorkspace(), &app.keystrokes());
    m_service->observeApplicationActivation(app.accessibility());
    m_service->reload();
    AppServices *services = &app;
    m_viewServices = std::make_unique<ClipboardViewServices>(
        *m_service, app.settings(), app.state(),
        ClipboardViewServices::Actions{[services] { services->modules().startRunningModules(); },
                                       // The shelf's package may come after this one: it is looked up at each use.
                                       [services](const ClipboardItem &item) {
                                           ClipboardShelving *shelf = services->packageServices().find<ClipboardShelving>();
                                           // With no shelf published this gives false and the item
                                           // goes nowhere.
                                           return shelf && shelf->add(item);
                                       }});

    PackageServices &published = app.packageServices();
    published.publish(*m_service);
    published.publish(*m_viewServices);
}

std::shared_ptr<ClipboardCryptoService> ClipboardPackage::openEncryptor(AppServices &app)
{
    try {
        // An empty maker means the default-constructed service; a std::exception thrown on either
        // path is handled below.
        return m_makeEncryptor ? m_makeEncryptor() : std::make_shared<ClipboardCryptoService>();
    } catch (const std::exception &error) {
        // A TavikError brings its own message; for others what() is read as UTF-8.
        const auto *tavik = dynamic_cast<const TavikError *>(&error);
        const QString description = tavik ? tavik->message() : QString::fromUtf8(error.what());
        Logger::write(LogMessages::clipboardEncryptionFailed, {description});
        app.state().showBanner(description, AppBanner::Style::error);
        // Null stands for the failure, so initialize() carries on without a key.
        return nullptr;
    }
}

std::vector<std::unique_ptr<TavikModule>> ClipboardPackage::makeModules(AppServices &)
{
    return makeModuleList<ClipboardModule>();
}
