// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationIcon.h"
#include "PermissionDoctor.h"
#include "SymbolCatalog.h"
#include "bundle/Bundle.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TaviklyPlugin)

int main(int argc, char *argv[])
{
    Bundle::setIdentifier(QString::fromLatin1(Bundle::applicationIdentifier));
    // The permission report runs instead of the application, before anything else starts.
    if (PermissionDoctor::isRequested(argc, argv))
        return PermissionDoctor::run(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavikly"));
    QApplication::setApplicationVersion(QStringLiteral(TAVIK_VERSION));
    QApplication::setDesktopFileName(QString::fromLatin1(Bundle::applicationIdentifier));
    QApplication::setWindowIcon(ApplicationIcon::bundledIcon());
    loadDesignFonts();

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/main-window/MainWindow.qml")));
    return app.exec();
}
