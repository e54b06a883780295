// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnboardingTexts.h"

#include "ModuleCatalog.h"
#include "ModuleDescriptor.h"
#include "ModuleIDs.h"

#include <QTest>

// The pure rules behind setup's pages: the ready page's module list.
class OnboardingTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryListsWhatWouldRun_data()
    {
        QTest::addColumn<QSet<ModuleID>>("selection");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("first-start selection")
            << ModuleCatalog::onboardingSelection()
            << QStringList{"windowManagement", "clipboardHistory", "shelf", "vesk", "  media"};
        QTest::newRow("nothing") << QSet<ModuleID>() << QStringList();
        // Resolving drops a module whose parent is not chosen.
        QTest::newRow("media alone") << moduleIDs({"media"}) << QStringList();
        QTest::newRow("dependents under their parent, in catalogue order")
            << moduleIDs({"cameraMirror", "vesk", "calendar", "workspaces", "unknown"})
            << QStringList{"workspaces", "vesk", "  calendar", "  cameraMirror"};
    }

    void summaryListsWhatWouldRun()
    {
        QFETCH(QSet<ModuleID>, selection);
        QFETCH(QStringList, rows);
        QStringList listed;
        for (const ModuleDescriptor *descriptor : Onboarding::summaryModules(selection))
            listed << (descriptor->requiredModules.isEmpty() ? QString() : QStringLiteral("  ")) + descriptor->id.rawValue;
        QCOMPARE(listed, rows);
    }
};

QTEST_GUILESS_MAIN(OnboardingTextsTest)
#include "OnboardingTextsTest.moc"
