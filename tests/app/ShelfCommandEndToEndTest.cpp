// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "PrivateXdgFolders.h"
#include "ShelfItem.h"
#include "ShelfService.h"
#include "StoredShelfItem.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{
bool writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions = {})
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return !permissions || file.setPermissions(permissions);
}
} // namespace

// A file on the shelf of the running application opens through its command link, sent by
// another process: the desktop hands it to its default application, here a private desktop entry
// that records its arguments, chosen by a private mimeapps.list. Links run without asking.
class ShelfCommandEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_record;
    QString m_file;
    QUuid m_itemID;

    //! Runs `tavikly LINK` as a second process; its exit code, or -1 when it did not end.
    static int openLink(const QString &link)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(TAVIKLY_LAUNCHER), {link});
        if (!second.waitForFinished(10000) || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    }

    QStringList recorded() const
    {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        // The system's type database, but none of the system's applications or defaults.
        const QString system = m_home.filePath(QStringLiteral("system"));
        QVERIFY(QDir().mkpath(system));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system));

        m_record = m_home.filePath(QStringLiteral("record.txt"));
        const QString recorder = m_home.filePath(QStringLiteral("recorder.sh"));
        QVERIFY(writeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + QFile::encodeName(m_record) + "'\n",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        QVERIFY(writeFile(data + QStringLiteral("/applications/org.tavik.Recorder.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=" + QFile::encodeName(recorder)
                              + " %f\nMimeType=text/plain;\n"));
        QVERIFY(writeFile(config + QStringLiteral("/mimeapps.list"), "[Default Applications]\ntext/plain=org.tavik.Recorder.desktop\n"));

        // A file with a space and a quote in its name: it reaches the handler as one argument.
        m_file = m_home.filePath(QStringLiteral("Shelf notes 'draft'.txt"));
        QVERIFY(writeFile(m_file, "notes\n"));

        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("shelf"))});
        settings.setAllowExternalURLCommands(true);
        // On the shelf as the shelf stores it.
        const ShelfItem item = storedShelfFile(m_file);
        m_itemID = item.id;
        const std::optional<QByteArray> stored = ShelfItem::encodeList({item});
        QVERIFY(stored);
        defaults.setData(ShelfService::storageKey, *stored);
        QVERIFY(defaults.synchronize());
    }

    void commandLinkOpensTheFile()
    {
        X11Fixture x11;
        const xcb_window_t app = x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
        QVERIFY(app != XCB_WINDOW_NONE);

        QCOMPARE(openLink(QStringLiteral("tavikly://command/shelf.") + m_itemID.toString(QUuid::WithoutBraces).toUpper()), 0);
        QVERIFY2(X11Fixture::waitFor([&] { return !recorded().isEmpty(); }, std::chrono::seconds(10)),
                 "the file's default application was not started");
        QCOMPARE(recorded(), QStringList{m_file});

    }
};

QTEST_MAIN(ShelfCommandEndToEndTest)
#include "ShelfCommandEndToEndTest.moc"
