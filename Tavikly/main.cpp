// SPDX-License-Identifier: GPL-3.0-or-later
// The application's process (started by the "tavikly" launcher, or directly): the permission
// report, or one running Tavikly per user session.
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "MainWindowScene.h"
#include "PermissionDoctor.h"
#include "PermissionReport.h"
#include "RendererChoice.h"
#include "SceneEngine.h"
#include "StartHeap.h"
#include "SymbolCatalog.h"
#include "TavikApp.h"
#include "TavikAppDelegate.h"
#include "bundle/Bundle.h"
#include "text/FontFiles.h"
#include "urlscheme/SingleInstance.h"

#include <QApplication>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <optional>

#include "TaviklyQmlPlugins.h"

int main(int argc, char *argv[])
{
    Bundle::setIdentifier(QString::fromLatin1(Bundle::applicationIdentifier));
    // The renderer probe's own process (started below) answers and ends here.
    if (RendererChoice::isProbeRequested(argc, argv))
        return RendererChoice::runProbe(argc, argv);
    // Help, the version and an unknown option are answered before anything starts.
    if (const int answered = tavik_answer_command_line(argv); answered >= 0)
        return answered;
    // The permission report runs instead of the application, before anything else starts.
    if (PermissionDoctor::isRequested(argc, argv))
        return PermissionReport::run(argc, argv);

    // Before anything else grows the heap.
    StartHeap heap(StartHeap::startBytes);

    // As given, before Qt takes its own options out, so that a probe sees them too.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));

    // Qt would abort with its own words; say what is missing and end as a failed start does.
    if (const std::optional<QString> missing = DisplayCheck::missingX11Display()) {
        std::fprintf(stderr, "%s\n", qPrintable(*missing));
        return 1;
    }

    FontFiles::leaveOutWebFonts();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavikly"));
    QApplication::setApplicationVersion(QStringLiteral(TAVIK_VERSION));
    QApplication::setDesktopFileName(QString::fromLatin1(Bundle::applicationIdentifier));

    QStringList ignored;
    const QList<QUrl> links = TavikApp::linksFromArguments(QApplication::arguments(), &ignored);
    for (const QString &argument : std::as_const(ignored))
        std::fprintf(stderr, "tavikly: ignored \"%s\": not a link\n", qPrintable(argument));

    // One Tavikly per user: a later start hands its links to the first and ends here.
    SingleInstance instance;
    if (QDBusConnection::sessionBus().isConnected()) {
        QString error;
        switch (instance.claim(links, &error)) {
        case SingleInstance::Role::primary:
            break;
        case SingleInstance::Role::forwarded:
            return 0;
        case SingleInstance::Role::unavailable:
            std::fprintf(stderr, "tavikly: %s\n", qPrintable(error));
            return 1;
        }
    } else {
        std::fprintf(stderr, "tavikly: no session bus, so links from other programs cannot reach this Tavikly\n");
    }

    // The loader thread reads the main window's files while the rest of the start runs.
    auto scenes = std::make_unique<SceneEngine>();
    scenes->readAhead(MainWindowScene::file);

    // Qt Quick's renderer is chosen before the first window, from what is known without waiting.
    const QByteArray userBackend = RendererChoice::userBackend();
    std::optional<RendererChoice::LaterProbe> laterProbe;
    RendererChoice::Decision renderer = RendererChoice::Decision::userChoice;
    if (userBackend.isEmpty()) {
        const RendererChoice::Places places = RendererChoice::systemPlaces();
        auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        const RendererChoice::Facts facts = RendererChoice::factsAtStart(places, [x11] {
            return RendererChoice::serverFacts(x11 ? x11->connection() : nullptr);
        });
        const RendererChoice::Choice choice = RendererChoice::chooseAtStart(userBackend, facts, places.cacheFile);
        renderer = choice.decision;
        if (choice.probeAfterFirstFrame)
            laterProbe.emplace(QApplication::applicationFilePath(), rawArguments, places.cacheFile, RendererChoice::cacheKey(facts));
    }

    loadDesignFonts();

    TavikAppDelegate delegate;
    RendererChoice::apply(renderer);
    TavikApp tavikApp(delegate, std::move(scenes));
    QObject::connect(&instance, &SingleInstance::urlsReceived, &tavikApp, &TavikApp::openFromLaterStart);
    QObject::connect(&tavikApp, &TavikApp::launchFinished, &tavikApp, [&heap] { heap.release(); });
    if (!tavikApp.launch(links))
        return 1;
    // An answer the facts could not give is learnt once the window has drawn, for the next start.
    if (laterProbe)
        laterProbe->startAfterFirstFrame();
    return app.exec();
}
