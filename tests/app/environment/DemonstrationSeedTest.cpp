// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "ClipboardRecord.h"
#include "ClipboardService.h"
#include "DemonstrationSeed.h"
#include "EnvironmentFixture.h"
#include "ModuleCatalog.h"
#include "ShelfManaging.h"
#include "WorkspaceRecord.h"
#include "WorkspaceService.h"

#include "objectstore/ModelContext.h"

#include <QFile>
#include <QImage>
#include <QTest>

namespace
{
const QString seedOption = QStringLiteral("--seed-marketing-screenshots");

// A file that cannot be opened reads as empty, so a missing file fails the comparison with its
// expected text instead of needing a check of its own.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Starts an environment with the seeding option and compares what it leaves behind: settings,
// clipboard history, files, shelf and workspace. Seeding is finished by the time the fixture's
// make() returns, so the checks follow it directly. Options, stale files and the model container
// must therefore be set up before that call. Sharing one in-memory container between a test and
// its environment lets a test fill the store beforehand or read it afterwards. The sample image is
// tested alone, without an environment.
class DemonstrationSeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seedFillsAnEmptyInstall()
    {
        // A store that already holds a pinned clipboard item: the seed empties the history first.
        const auto container = ModelContainerFactory::make(true);
        {
            // The writer lives in its own block, so it is gone before the environment works on the
            // same container.
            ModelContext writer(container);
            const QDateTime now = QDateTime::currentDateTimeUtc();
            writer.insert(std::make_shared<ClipboardRecord>(QUuid::createUuid(), now, now, QStringLiteral("text"), std::nullopt, true,
                                                            QByteArrayLiteral("sealed"), QString(64, QLatin1Char('a')), 6));
            writer.save();
        }
        EnvironmentFixture f;
        // The factory ignores its argument and hands out the prepared container, so the
        // environment sees the pinned record and the test can query the same store later.
        f.makeModelContainer = [container](bool) { return container; };
        f.arguments << seedOption;
        AppEnvironment &environment = f.make();

        QVERIFY(environment.settings().didCompleteOnboarding());
        // Compared as sets, because the order in which modules are enabled does not matter here.
        QCOMPARE(environment.settings().enabledModules(), QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
        QVERIFY(!environment.isOnboardingPresentationScheduled());
        // Cleared, and nothing stored in its place: this build has no clipboard key to seal with.
        QVERIFY(environment.packageServices().get<ClipboardService>().records().isEmpty());
        // A fresh context asks the store itself; the check above sees only the service's list.
        QVERIFY(ModelContext(container).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());

        // The three files, each exactly as written, private to the user.
        const QDir folder(f.demonstrationFolder.path());
        QCOMPARE(contents(folder.filePath("Launch-brief.md")), QByteArray("# Q3 Launch\nNotch, windows, shelf."));
        QCOMPARE(contents(folder.filePath("Roadmap.txt")), QByteArray("Restore this desk in one click."));
        QCOMPARE(contents(folder.filePath("Campaign-assets.txt")), QByteArray("Hero still, notch capture, window snap."));
        // The mask keeps just the two read bits for group and others, and an empty result means
        // neither is set.
        QCOMPARE(QFile::permissions(folder.filePath("Roadmap.txt")) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // The three files on the shelf, the last added first.
        QStringList shelf;
        for (const ShelfItem &item : environment.packageServices().get<ShelfManaging>().items()) {
            QCOMPARE(item.kind, ShelfItemKind::file);
            // The title is the bare file name, so joining it to the folder must give the stored
            // path.
            QCOMPARE(item.value, folder.filePath(item.title));
            shelf.append(item.title);
        }
        QCOMPARE(shelf, (QStringList{"Campaign-assets.txt", "Roadmap.txt", "Launch-brief.md"}));

        // One workspace with the four entries, in order.
        const auto workspaces = environment.packageServices().get<WorkspaceService>().workspaces();
        QCOMPARE(workspaces.size(), 1);
        QCOMPARE(workspaces.first()->name(), QStringLiteral("Q3 Launch Desk"));
        QVERIFY(workspaces.first()->placements().isEmpty());
        const QList<WorkspaceEntry> entries = workspaces.first()->entries();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).kind, WorkspaceEntryKind::application);
        QCOMPARE(entries.at(0).displayName, QStringLiteral("Firefox ESR"));
        QCOMPARE(entries.at(0).value, QStringLiteral("firefox-esr.desktop"));
        QCOMPARE(entries.at(1).value, QStringLiteral("org.gnome.gedit.desktop"));
        QCOMPARE(entries.at(2).kind, WorkspaceEntryKind::website);
        QCOMPARE(entries.at(2).displayName, QStringLiteral("Tavikly"));
        QVERIFY(QUrl(entries.at(2).value, QUrl::StrictMode).isValid());
        QCOMPARE(entries.at(3).kind, WorkspaceEntryKind::file);
        QCOMPARE(entries.at(3).displayName, QStringLiteral("Launch-brief.md"));
        QCOMPARE(entries.at(3).value, folder.filePath("Launch-brief.md"));
        // A set drops duplicates, so four entries leave a size of 4 only if their ids all differ.
        QSet<QUuid> ids;
        for (const WorkspaceEntry &entry : entries) {
            QVERIFY(!entry.id.isNull());
            QVERIFY(!entry.bookmarkData);
            ids.insert(entry.id);
        }
        QCOMPARE(ids.size(), 4);
    }

    // The first environment stores a workspace and is destroyed at the end of its block. The
    // second opens the same container with the seed option and must neither add the demonstration
    // desk nor put entries into the workspace found there.
    void existingWorkspacesAreLeftAsTheyAre()
    {
        const auto container = ModelContainerFactory::make(true);
        {
            EnvironmentFixture first;
            first.makeModelContainer = [container](bool) { return container; };
            first.make().packageServices().get<WorkspaceService>().create(QStringLiteral("Mine"), {}, {});
        }
        EnvironmentFixture f;
        f.makeModelContainer = [container](bool) { return container; };
        f.arguments << seedOption;
        AppEnvironment &environment = f.make();
        QCOMPARE(environment.packageServices().get<WorkspaceService>().workspaces().size(), 1);
        QCOMPARE(environment.packageServices().get<WorkspaceService>().workspaces().first()->name(), QStringLiteral("Mine"));
        QVERIFY(environment.packageServices().get<WorkspaceService>().workspaces().first()->entries().isEmpty());
    }

    void seedingAgainRewritesTheFiles()
    {
        EnvironmentFixture f;
        const QString brief = QDir(f.demonstrationFolder.path()).filePath("Launch-brief.md");
        // The old text is 43 bytes and the new one 34. Overwriting without truncating would leave
        // the last 9 old bytes behind, and the comparison at the end would fail.
        QFile stale(brief);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older, longer text that must not survive");
        stale.close();
        f.arguments << seedOption;
        f.make();
        QCOMPARE(contents(brief), QByteArray("# Q3 Launch\nNotch, windows, shelf."));
    }

    void drawnSampleImage()
    {
        const QByteArray png = DemonstrationSeed::makeImage();
        QVERIFY(png.startsWith("\x89PNG"));
        // Decoding with the format named proves the bytes are a complete PNG, beyond the signature
        // checked above.
        const QImage image = QImage::fromData(png, "PNG");
        QCOMPARE(image.size(), QSize(640, 400));
        // Opposite corners show that the background reaches the full 640 by 400 area.
        QCOMPARE(image.pixelColor(0, 0), QColor(10, 132, 255));
        QCOMPARE(image.pixelColor(639, 399), QColor(10, 132, 255));
        // The word stands in the middle: white pixels there, none near the edges.
        auto whiteIn = [&image](const QRect &area) {
            // QRect's bottom() and right() are the last row and column inside it, hence <= in both
            // loops: QRect(0, 0, 640, 120) covers rows 0 to 119. The blue background has a
            // lightness of about 132, well under the limit of 240, so only near-white pixels
            // count.
            int white = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    white += image.pixelColor(x, y).lightness() > 240 ? 1 : 0;
            }
            return white;
        };
        QVERIFY(whiteIn(QRect(220, 170, 200, 60)) > 200);
        QCOMPARE(whiteIn(QRect(0, 0, 640, 120)), 0);
        QCOMPARE(whiteIn(QRect(0, 280, 640, 120)), 0);
        // The middle band, rows 120 to 279, is split at x = 320, the centre of the 640 pixel
        // width.
        const int leftHalf = whiteIn(QRect(0, 120, 320, 160));
        const int rightHalf = whiteIn(QRect(320, 120, 320, 160));
        // Letters differ in shape, so the halves need only be roughly equal: with 3000 white
        // pixels in all they may differ by up to 999. With none at all the test fails, as 0 < 0 is
        // false.
        QVERIFY2(std::abs(leftHalf - rightHalf) < (leftHalf + rightHalf) / 3, "the word is not centred");
    }
};

// Drawing text into an image needs a GUI application object, which this main provides.
QTEST_MAIN(DemonstrationSeedTest)
#include "DemonstrationSeedTest.moc"
