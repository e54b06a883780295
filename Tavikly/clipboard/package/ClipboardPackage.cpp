// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardPackage.h"

#include "AppServices.h"
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardImageProvider.h"
#include "ClipboardKeyring.h"
#include "ClipboardModule.h"
#include "ClipboardRecord.h"
#include "ClipboardService.h"
#include "ClipboardShelving.h"
#include "ClipboardViewServices.h"
#include "ModuleRegistry.h"
#include "NotchPages.h"
#include "TavikError.h"

#include "accessibility/Accessibility.h"
#include "log/Log.h"
#include "objectstore/ModelContext.h"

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
    // No key yet: the module asks for it when it starts, so a first start never meets a keyring
    // prompt (which holds the keyboard) before setup is done.
    m_service = std::make_unique<ClipboardService>(std::make_unique<ModelContext>(app.sharedModelContainer()), nullptr,
                                                   ClipboardRetentionPolicy::standard());
    if (m_makeEncryptor) {
        m_service->setEncryptorFactory([this, &app](ClipboardService::KeyAttempt attempt) -> std::shared_ptr<PayloadEncrypting> {
            return openEncryptor(app, attempt);
        });
    } else {
        // The keyring answers over the session bus: nothing waits for it, the start least of all.
        m_service->setEncryptorReader([this, &app](ClipboardService::KeyAttempt attempt, ClipboardService::EncryptorRead read) {
            readEncryptor(app, attempt, std::move(read));
        });
    }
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
                                           return shelf && shelf->add(item);
                                       }});

    AppState *state = &app.state();
    QObject::connect(m_service.get(), &ClipboardService::copiesNotStored, state, [state](const QString &reason) {
        state->reportNotSaved(QStringLiteral("Copies could not be saved (%1). New copies are not kept until they can be.").arg(reason));
    });

    PackageServices &published = app.packageServices();
    published.publish(*m_service);
    published.publish<ClipboardHistory>(*m_service);
    published.publish(*m_viewServices);
    ClipboardService *service = m_service.get();
    published.imageProviders().add(ClipboardImageProvider::providerName, [service] { return new ClipboardImageProvider(*service); });
}

void ClipboardPackage::extensionsInitialized(AppServices &app)
{
    NotchPages *pages = app.packageServices().find<NotchPages>();
    if (!pages)
        return;
    // Looked up when the notch's views are made, so the page takes the view services published then.
    PackageServices *published = &app.packageServices();
    NotchPage page;
    page.id = QStringLiteral("clipboard");
    page.order = 20;
    page.module = ClipboardModule::staticDescriptor().id;
    page.component = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/NotchClipboardPage.qml"));
    page.makeViewServices = [published](QObject *) -> QObject * { return published->find<ClipboardViewServices>(); };
    page.homeCard = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/NotchClipboardHomeCard.qml"));
    pages->add(std::move(page));
}

namespace
{
//! Reports a key that could not be had, when \a attempt is one the user is told of.
void reportKeyFailure(AppServices &app, ClipboardKeyAttempt attempt, const QString &description)
{
    if (attempt != ClipboardService::KeyAttempt::requested)
        return;
    Logger::write(LogMessages::clipboardEncryptionFailed, {description});
    app.state().showBanner(description, AppBanner::Style::error);
}
} // namespace

std::shared_ptr<PayloadEncrypting> ClipboardPackage::openEncryptor(AppServices &app, ClipboardKeyAttempt attempt)
{
    try {
        return m_makeEncryptor();
    } catch (const TavikError &error) {
        reportKeyFailure(app, attempt, error.message());
    } catch (const std::exception &error) {
        reportKeyFailure(app, attempt, QString::fromUtf8(error.what()));
    }
    return nullptr;
}

void ClipboardPackage::readEncryptor(AppServices &app, ClipboardKeyAttempt attempt, std::function<void(std::shared_ptr<PayloadEncrypting>)> read)
{
    if (!m_keyring) {
        m_keyring = std::make_unique<ClipboardKeyring>(app.keyring());
        ClipboardService *service = m_service.get();
        QObject::connect(m_keyring.get(), &ClipboardKeyring::keyMayBeReadable, service,
                         [service] { service->requestEncryptor(ClipboardService::KeyAttempt::keyringChanged); });
    }
    m_keyring->readEncryptor(attempt != ClipboardService::KeyAttempt::keyringChanged,
                             [&app, attempt, read = std::move(read)](const ClipboardKeyring::Attempt &made) {
                                 // A locked keyring is no failure: its prompt is up, and the page says what waits for it.
                                 if (!made.encryptor && !made.locked)
                                     reportKeyFailure(app, attempt, TavikError::encryptionUnavailable(made.message).message());
                                 read(made.encryptor);
                             });
}

std::vector<std::unique_ptr<TavikModule>> ClipboardPackage::makeModules(AppServices &)
{
    return makeModuleList<ClipboardModule>();
}
