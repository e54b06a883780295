// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/SystemWorkspace.h"

#include <QTest>

// Desktop ids come from outside (links, window classes): only plain entry file names pass.
class DesktopIdTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isValid_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("reverse domain") << "org.example.Editor.desktop" << true;
        // The extension is compared without regard to case.
        QTest::newRow("capital extension") << "Editor.DESKTOP" << true;
        QTest::newRow("plain name") << "xterm.desktop" << true;
        QTest::newRow("empty") << "" << false;
        // An extension needs a name in front of it.
        QTest::newRow("extension only") << ".desktop" << false;
        QTest::newRow("no extension") << "org.example.Editor" << false;
        // ".desktop" has to end the name; having it somewhere inside isn't enough.
        QTest::newRow("other extension") << "editor.desktop.sh" << false;
        QTest::newRow("hidden") << ".editor.desktop" << false;
        // This row and the next two are refused for their slashes: an id names a file, never a
        // path.
        QTest::newRow("parent folder") << "../editor.desktop" << false;
        QTest::newRow("subfolder") << "apps/editor.desktop" << false;
        QTest::newRow("absolute") << "/usr/share/applications/editor.desktop" << false;
        // Joined from parts because a plain C string would end at the NUL, and the row would then
        // test just "editor".
        QTest::newRow("nul") << QStringLiteral("editor") + QChar(0) + QStringLiteral(".desktop") << false;
    }

    void isValid()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(DesktopId::isValid(id), valid);
    }

    void bundleIdentifierToDesktopId()
    {
        // The suffix is appended and the identifier's capitals are kept.
        QCOMPARE(DesktopId::forBundleIdentifier(QStringLiteral("com.zelmor.Tavik")), QStringLiteral("com.zelmor.Tavik.desktop"));
    }
};

QTEST_GUILESS_MAIN(DesktopIdTest)
#include "DesktopIdTest.moc"
