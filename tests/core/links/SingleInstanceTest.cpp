// SPDX-License-Identifier: GPL-3.0-or-later
#include "urlscheme/SingleInstance.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Two processes' worth of bus connections in one test: each SingleInstance gets its own.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    static QDBusConnection connection(const QString &name)
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

    //! Whether someone holds the running mark at \a path, as the launcher asks it.
    static bool markHeld(const QString &path)
    {
        const int mark = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (mark < 0)
            return false;
        const bool held = ::flock(mark, LOCK_SH | LOCK_NB) != 0;
        ::close(mark);
        return held;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the private session bus of scripts/test-session");
    }

    void laterInstanceForwardsItsLinksInOrder()
    {
        const QString name = QStringLiteral("com.zelmor.Tavik.Test1");
        SingleInstance first(connection(QStringLiteral("first")), name);
        QCOMPARE(first.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&first, &SingleInstance::urlsReceived);

        // The call blocks the caller until the owner answers, so the owner must run its loop:
        // the later instance lives on another connection and the owner replies from this thread.
        const QList<QUrl> links{QUrl(QStringLiteral("tavikly://action/leftHalf")), QUrl(QStringLiteral("tavikly://command/a%20b"))};
        SingleInstance::Role role = SingleInstance::Role::unavailable;
        QThread *thread = QThread::create([&] {
            SingleInstance later(connection(QStringLiteral("later")), name);
            role = later.claim(links);
        });
        thread->start();
        QTRY_VERIFY(thread->isFinished());
        delete thread;

        QCOMPARE(role, SingleInstance::Role::forwarded);
        // Delivered on a later turn of the owner's loop.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().value<QList<QUrl>>(), links);
    }

    void ownerBusyWithTheUserAnswersTheCallerAtOnce()
    {
        const QString name = QStringLiteral("com.zelmor.Tavik.Test3");
        SingleInstance first(connection(QStringLiteral("busy")), name);
        QCOMPARE(first.claim({}), SingleInstance::Role::primary);

        SingleInstance::Role role = SingleInstance::Role::unavailable;
        QThread *thread = QThread::create([&] {
            SingleInstance later(connection(QStringLiteral("caller")), name);
            role = later.claim({QUrl(QStringLiteral("tavikly://action/leftHalf"))});
        });
        // Handling the links waits for the user, as the confirmation alert does, in a loop of
        // its own; the caller must have its answer before that ends.
        bool callerDoneWhileHandling = false;
        connect(&first, &SingleInstance::urlsReceived, this, [&] {
            QEventLoop alert;
            QTimer giveUp;
            giveUp.setSingleShot(true);
            connect(&giveUp, &QTimer::timeout, &alert, &QEventLoop::quit);
            connect(thread, &QThread::finished, &alert, &QEventLoop::quit);
            giveUp.start(3000);
            if (!thread->isFinished())
                alert.exec();
            callerDoneWhileHandling = thread->isFinished();
        });
        thread->start();
        QTRY_VERIFY(thread->isFinished());
        QTRY_VERIFY(callerDoneWhileHandling);
        delete thread;
        QCOMPARE(role, SingleInstance::Role::forwarded);
    }

    void laterStartWithoutLinksIsDeliveredAsAnEmptyList()
    {
        const QString name = QStringLiteral("com.zelmor.Tavik.Test4");
        SingleInstance first(connection(QStringLiteral("owner4")), name);
        QCOMPARE(first.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&first, &SingleInstance::urlsReceived);
        QThread *thread = QThread::create([&] {
            SingleInstance later(connection(QStringLiteral("later4")), name);
            later.claim({});
        });
        thread->start();
        QTRY_VERIFY(thread->isFinished());
        delete thread;
        QTRY_COMPARE(received.count(), 1);
        QVERIFY(received.first().first().value<QList<QUrl>>().isEmpty());
    }

    // The launcher starts the application without the bus when nobody holds the running mark:
    // the primary instance holds it for as long as it lives.
    void nameAndRunningMarkAreFreedWithTheirOwner()
    {
        const QString name = QStringLiteral("com.zelmor.Tavik.Test2");
        const QString mark = SingleInstance::runningMarkPath(name);
        QCOMPARE(mark, qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/com.zelmor.Tavik.Test2.running"));
        QVERIFY(!markHeld(mark));
        {
            SingleInstance first(connection(QStringLiteral("owner")), name);
            QCOMPARE(first.claim({}), SingleInstance::Role::primary);
            QVERIFY(markHeld(mark));
        }
        QVERIFY(!markHeld(mark));
        SingleInstance next(connection(QStringLiteral("next")), name);
        QCOMPARE(next.claim({}), SingleInstance::Role::primary);
        QVERIFY(markHeld(mark));
    }

    void noBusIsReported()
    {
        SingleInstance orphan(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("orphan")));
        QString error;
        QCOMPARE(orphan.claim({}, &error), SingleInstance::Role::unavailable);
        QVERIFY(error.startsWith(QLatin1String("no session bus")));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
