// SPDX-License-Identifier: GPL-3.0-or-later
// The camera and calendar modules beside the application: found only in their folder, loaded at
// first use, and a module that is missing or broken is an error that names itself, never a crash.
#include "bundle/BundledModule.h"
#include "eds/SystemCalendarSource.h"
#include "multimedia/QtCameraBackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the way from a module folder to a usable entry point at three levels. First entryPoint()
// is given folders, files and symbols that can't work, then the camera backend and the calendar
// source run on an empty folder, and last resolve() is tried on the modules the build produced. A
// lookup yields a variant of the function or a QString reason, so the tests look at which
// alternative is held. TAVIK_MODULE_FOLDER comes from the build, and the built modules have to be
// in that folder before the test runs.
class BundledModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unusableModuleIsAnError_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("symbol");
        // Only a fragment the reason must contain, so the rest of the wording may change freely.
        QTest::addColumn<QString>("error");

        const QString modules = QStringLiteral(TAVIK_MODULE_FOLDER);
        QTest::newRow("no folder") << QString() << QStringLiteral("tavikly-camera.so") << QByteArray(makeCameraCaptureSymbol) << "no folder";
        // The current directory does exist, yet it is refused with the same reason as an empty
        // folder: a relative path isn't accepted.
        QTest::newRow("relative folder") << QStringLiteral(".") << QStringLiteral("tavikly-camera.so") << QByteArray(makeCameraCaptureSymbol) << "no folder";
        QTest::newRow("no such file") << modules << QStringLiteral("tavikly-nothing.so") << QByteArray("entry") << "is missing";
        // The folder is filled in by the test function, since the temporary directory doesn't
        // exist yet. Any string contains the empty one, so this row only requires that some reason
        // is given.
        QTest::newRow("not a library") << QString() << QStringLiteral("tavikly-camera.so") << QByteArray(makeCameraCaptureSymbol) << "";
        QTest::newRow("no such entry point") << modules << QStringLiteral("tavikly-camera.so") << QByteArray("tavikNothing") << "has no entry point tavikNothing";
    }

    void unusableModuleIsAnError()
    {
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, symbol);
        QFETCH(QString, error);

        QTemporaryDir broken;
        // The row is recognised by its tag, so the two texts must change together. If they
        // differed, the folder would stay empty and the row would quietly test the missing folder
        // instead.
        if (QByteArray(QTest::currentDataTag()) == "not a library") {
            // The file's scope ends with this block, which flushes and closes it before
            // entryPoint() looks at it.
            QFile file(broken.filePath(fileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an ELF file");
            folder = broken.path();
        }
        const auto found = BundledModule::entryPoint(folder, fileName, symbol.constData());
        const QString *reason = std::get_if<QString>(&found);
        // get_if gives null when the variant holds the entry point, so this fails if the lookup
        // unexpectedly succeeded.
        QVERIFY(reason);
        QVERIFY2(reason->contains(error) && !reason->isEmpty(), qPrintable(*reason));
    }

    void missingModulesLeaveNoCameraAndNoCalendars()
    {
        QTemporaryDir empty;
        QtCameraBackend camera({}, empty.path());
        QVERIFY(!camera.configure());
        // Starting after a failed configure() has to be harmless and leave the camera inactive.
        camera.start();
        QVERIFY(!camera.isActive());

        // The callback writes to these two by reference, so they are declared before the read
        // handle, which is destroyed first.
        CalendarReading reading;
        int finished = 0;
        const auto read = makeSystemCalendarSource(empty.path())
                              ->read(QDateTime::currentDateTime(), QDateTime::currentDateTime().addDays(7), 8, [&](CalendarReading r) {
                                  reading = std::move(r);
                                  ++finished;
                              });
        // Known at once: nothing to wait for.
        QCOMPARE(finished, 1);
        QVERIFY(reading.events.isEmpty());
        QCOMPARE(reading.skipped.size(), 1);
        QVERIFY2(reading.skipped.constFirst().contains(QStringLiteral("calendar module could not be loaded")), qPrintable(reading.skipped.constFirst()));
    }

    void builtModulesHaveTheirEntryPoints()
    {
        const QString modules = QStringLiteral(TAVIK_MODULE_FOLDER);
        // Only the lookup is tested: the function found is not called, so no camera is opened.
        QVERIFY(std::holds_alternative<MakeCameraCapture>(
            BundledModule::resolve<MakeCameraCapture>(modules, QLatin1String(cameraModuleFile), makeCameraCaptureSymbol)));
        QVERIFY(std::holds_alternative<MakeCalendarSource>(
            BundledModule::resolve<MakeCalendarSource>(modules, QLatin1String(calendarModuleFile), makeCalendarSourceSymbol)));
    }
};

QTEST_GUILESS_MAIN(BundledModuleTest)
#include "BundledModuleTest.moc"
