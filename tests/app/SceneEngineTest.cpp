// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The start keeps the main thread busy with the services while the loader thread reads the first
// window's files; answering the loader between the steps must be enough for it to finish.
class SceneEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileReadAheadIsReadyWhileTheMainThreadOnlyAnswersTheLoader()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Modules with plugins of their own, each of which the loader has set up on this thread.
        const QString path = folder.filePath(QStringLiteral("Page.qml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nimport QtQuick.Templates as T\nimport QtQml.Models\n"
                   "T.Control { contentItem: ListView { model: ObjectModel { Item {} } } }\n");
        file.close();

        QQmlEngine engine;
        QQmlComponent page(&engine, QUrl::fromLocalFile(path), QQmlComponent::Asynchronous);
        QElapsedTimer waited;
        waited.start();
        // No event loop runs: only the loader's questions are answered, as between the services' steps.
        while (page.isLoading() && waited.elapsed() < 10000) {
            SceneEngine::answerLoader();
            QThread::msleep(1);
        }
        QVERIFY2(page.isReady(), qPrintable(page.errorString()));
        std::unique_ptr<QObject> made(page.create());
        QVERIFY(made);
    }
};

QTEST_MAIN(SceneEngineTest)
#include "SceneEngineTest.moc"
