// SPDX-License-Identifier: GPL-3.0-or-later
#include "RectTesting.h"

#include "DisplayGeometry.h"
#include "NormalizedRect.h"
#include "TavikError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>

// These tests check pure rectangle arithmetic: which display a window belongs to, how a frame is
// clamped into bounds, how it is carried to a neighbouring display, and how fractions of a
// container are computed, applied and stored as JSON. Most checks are table-driven: a data
// function fills rows, and its matching test fetches one row and compares the result. Coordinates
// grow upward, so a panel at the top shortens the visible frame at its high-y end. The display
// constants below are shared by the display tests, and changing one shifts the expected numbers in
// many rows. The metatype declarations let these types travel through the data tables.
Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(Size)
Q_DECLARE_METATYPE(WindowAction)
Q_DECLARE_METATYPE(DisplayGeometry)
Q_DECLARE_METATYPE(NormalizedRect)

namespace
{
// A laptop screen with a panel at the top, and a larger display to its right.
const DisplayGeometry displayA{1, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 2};
// Both visible frames start at y 0 but differ in size, so a move from A to B scales x by 1920/1440
// and y by 1055/875. The unequal factors would expose mixed-up axes.
const DisplayGeometry displayB{2, Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055), 1};
// A display to the left of both, listed last to show the list is sorted before navigating.
const DisplayGeometry displayC{3, Rect(-1280, 0, 1280, 1024), Rect(-1280, 0, 1280, 1024), 1};

// The full user-visible text: a fixed lead-in followed by the reason that the error was built
// with.
QString noAdjacentDisplayMessage()
{
    return QStringLiteral("The window manager could not update the window: No adjacent display is available.");
}
} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus _data.
// Column names and types there must match the QFETCH calls, or the fetch fails at run time.
class DisplayGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bestMatch_data()
    {
        QTest::addColumn<QList<DisplayGeometry>>("displays");
        QTest::addColumn<Rect>("frame");
        // Zero can stand for no match because every display in these rows has a non-zero id.
        QTest::addColumn<quint32>("expected"); // 0: nothing

        const QList<DisplayGeometry> ab{displayA, displayB};
        QTest::newRow("inside one display") << ab << Rect(100, 100, 400, 300) << 1u;
        // The window spans x 1400 to 1800, so 40 of its width lies on A and 360 on B.
        QTest::newRow("straddling: the larger overlap") << ab << Rect(1400, 100, 400, 300) << 2u;
        // From x 1340 to 1540 the window has 100 on each side of the border at 1440. The tie goes
        // to list order, which the next row proves by swapping the displays.
        QTest::newRow("equal overlaps: the earlier display") << ab << Rect(1340, 100, 200, 300) << 1u;
        QTest::newRow("equal overlaps, other order") << QList<DisplayGeometry>{displayB, displayA} << Rect(1340, 100, 200, 300) << 2u;
        QTest::newRow("off-screen right: nearest centre") << ab << Rect(5000, 100, 100, 100) << 2u;
        QTest::newRow("off-screen left: nearest centre") << ab << Rect(-3000, 0, 100, 100) << 1u;
        // Only under the panel: no visible overlap, so the nearest visible centre decides.
        QTest::newRow("under the panel") << ab << Rect(100, 880, 200, 15) << 1u;
        // The window's centre (1360, 887.5) is about 782 from A's visible centre (720, 437.5) and
        // about 1100 from B's (2400, 527.5), so A wins although it is listed second.
        QTest::newRow("under the panel, other order") << QList<DisplayGeometry>{displayB, displayA} << Rect(1300, 880, 120, 15) << 1u;
        QTest::newRow("empty list") << QList<DisplayGeometry>{} << Rect(0, 0, 10, 10) << 0u;
    }

    void bestMatch()
    {
        QFETCH(QList<DisplayGeometry>, displays);
        QFETCH(Rect, frame);
        QFETCH(quint32, expected);
        const auto match = DisplayGeometry::bestMatch(frame, displays);
        // Checked before the id, so that a missing match fails here and the empty-list row has no
        // value to read.
        QCOMPARE(match.has_value(), expected != 0);
        if (match)
            QCOMPARE(match->id, expected);
    }

    void clampFrame_data()
    {
        QTest::addColumn<Rect>("frame");
        QTest::addColumn<Rect>("bounds");
        QTest::addColumn<Size>("minimum");
        QTest::addColumn<Rect>("expected");

        const Rect bounds(1440, 0, 1920, 1055);
        const Size minimum{160, 100};
        QTest::newRow("fits: unchanged") << Rect(1500, 100, 800, 600) << bounds << minimum << Rect(1500, 100, 800, 600);
        // The bounds end at x 3360 and y 1055, so the origin becomes 3360 - 800 = 2560 and 1055 -
        // 600 = 455. The size stays as it was.
        QTest::newRow("sticks out right and top: pushed back")
            << Rect(3000, 900, 800, 600) << bounds << minimum << Rect(2560, 455, 800, 600);
        QTest::newRow("sticks out left and bottom: pushed back") << Rect(1000, -50, 300, 200) << bounds << minimum << Rect(1440, 0, 300, 200);
        QTest::newRow("larger than the bounds: cut to them") << Rect(1000, -100, 4000, 2000) << bounds << minimum << bounds;
        QTest::newRow("smaller than the minimum: grows") << Rect(2000, 500, 100, 50) << bounds << minimum << Rect(2000, 500, 160, 100);
        // The bounds win over the minimum: 160 × 100 cannot fit in 120 × 80, so the result is the
        // bounds and never sticks out of them.
        QTest::newRow("bounds smaller than the minimum: the bounds")
            << Rect(20, 30, 50, 50) << Rect(10, 10, 120, 80) << minimum << Rect(10, 10, 120, 80);
    }

    void clampFrame()
    {
        QFETCH(Rect, frame);
        QFETCH(Rect, bounds);
        QFETCH(Size, minimum);
        QFETCH(Rect, expected);
        COMPARE_RECT(DisplayGeometry::clampFrame(frame, bounds, minimum), expected);
    }

    void adjacentDisplay_data()
    {
        QTest::addColumn<QList<DisplayGeometry>>("displays");
        QTest::addColumn<WindowAction>("action");
        QTest::addColumn<Rect>("frame");
        QTest::addColumn<Rect>("expected");

        const QList<DisplayGeometry> ab{displayA, displayB};
        // Left half of A keeps its fractions of the visible frame on B.
        QTest::newRow("next: A to B") << ab << WindowAction::nextDisplay << Rect(8, 8, 708, 859)
                                      << Rect(1440 + 32.0 / 3, 8440.0 / 875, 944, 859.0 * 1055 / 875);
        // The display list arrives reversed, yet the result is the same as in the row above.
        QTest::newRow("input order does not matter") << QList<DisplayGeometry>{displayB, displayA} << WindowAction::nextDisplay
                                                     << Rect(8, 8, 708, 859) << Rect(1440 + 32.0 / 3, 8440.0 / 875, 944, 859.0 * 1055 / 875);
        QTest::newRow("next from the last wraps to the first")
            << ab << WindowAction::nextDisplay << Rect(1440, 0, 960, 1055) << Rect(0, 0, 720, 875);
        QTest::newRow("previous from the first wraps to the last")
            << ab << WindowAction::previousDisplay << Rect(0, 0, 720, 875) << Rect(1440, 0, 960, 1055);
        // 133.3 × 60.3 on B is raised to the minimum and pushed down inside the visible frame.
        QTest::newRow("small window is clamped") << ab << WindowAction::nextDisplay << Rect(1300, 800, 100, 50)
                                                 << Rect(1440 + 5200.0 / 3, 955, 160, 100);

        const QList<DisplayGeometry> abc{displayA, displayB, displayC};
        // Sorted by minX the order is C (-1280), A (0), B (1440), so next from A is B and previous
        // is C, whatever the input order.
        QTest::newRow("three: next from A is B") << abc << WindowAction::nextDisplay << Rect(0, 0, 1440, 875) << displayB.visibleFrame;
        QTest::newRow("three: previous from A is C") << abc << WindowAction::previousDisplay << Rect(0, 0, 1440, 875)
                                                     << displayC.visibleFrame;
        QTest::newRow("three: next from B wraps to C") << abc << WindowAction::nextDisplay << displayB.visibleFrame << displayC.visibleFrame;
        // Any action other than nextDisplay steps backwards.
        QTest::newRow("three: other actions step back") << abc << WindowAction::leftHalf << Rect(0, 0, 1440, 875) << displayC.visibleFrame;

        // Displays stacked vertically share minX and are ordered by minY.
        const DisplayGeometry below{7, Rect(0, -1000, 1600, 1000), Rect(0, -1000, 1600, 1000), 1};
        const DisplayGeometry above{8, Rect(0, 0, 1600, 1000), Rect(0, 0, 1600, 1000), 1};
        // The upper display is listed first, so it is minY (-1000 before 0) that puts the lower
        // one at the front.
        QTest::newRow("stacked: next from below is above") << QList<DisplayGeometry>{above, below} << WindowAction::nextDisplay
                                                           << Rect(0, -1000, 800, 500) << Rect(0, 0, 800, 500);
        // A window off every screen still moves, from the display nearest to it.
        QTest::newRow("off-screen window") << ab << WindowAction::nextDisplay << Rect(-2000, 0, 720, 875)
                                           << Rect(1440, 0, 960, 1055);
    }

    void adjacentDisplay()
    {
        QFETCH(QList<DisplayGeometry>, displays);
        QFETCH(WindowAction, action);
        QFETCH(Rect, frame);
        QFETCH(Rect, expected);
        const Rect moved = DisplayGeometry::frameOnAdjacentDisplay(action, displays, frame);
        COMPARE_RECT(moved, expected);
        // Wholly inside the target's visible frame.
        QVERIFY(std::any_of(displays.cbegin(), displays.cend(), [&](const DisplayGeometry &d) {
            // The intersection equals the moved frame only when the frame lies inside that visible
            // frame. The comparison is tolerant because scaled values such as 859 × 1055 / 875 are
            // rounded.
            return nearlyEqual(d.visibleFrame.intersection(moved), moved);
        }));
    }

    void noAdjacentDisplay_data()
    {
        QTest::addColumn<QList<DisplayGeometry>>("displays");
        QTest::newRow("one display") << QList<DisplayGeometry>{displayA};
        QTest::newRow("no display") << QList<DisplayGeometry>{};
    }

    void noAdjacentDisplay()
    {
        QFETCH(QList<DisplayGeometry>, displays);
        // With fewer than two displays, neither direction may wrap round to the display the window
        // is already on.
        for (WindowAction action : {WindowAction::nextDisplay, WindowAction::previousDisplay}) {
            try {
                (void)DisplayGeometry::frameOnAdjacentDisplay(action, displays, Rect(8, 8, 708, 859));
                QFAIL("moved without an adjacent display");
            } catch (const TavikError &error) {
                QCOMPARE(error, TavikError::accessibilityFailure(QStringLiteral("No adjacent display is available.")));
                QCOMPARE(error.message(), noAdjacentDisplayMessage());
            }
        }
    }

    void displayEquality()
    {
        DisplayGeometry copy = displayA;
        QCOMPARE(copy, displayA);
        // Starting at (1440, 875) with negative sizes, it still covers 0 to 1440 by 0 to 875, so
        // equality must compare the covered area and not the stored numbers.
        copy.visibleFrame = Rect(1440, 875, -1440, -875); // the same rectangle, flipped
        QCOMPARE(copy, displayA);
        copy.scale = 1;
        QVERIFY(copy != displayA);
        // Reset before each further change, so that each inequality comes from a single field.
        copy = displayA;
        copy.id = 9;
        QVERIFY(copy != displayA);
        copy = displayA;
        copy.frame = Rect(0, 0, 1440, 900.5);
        QVERIFY(copy != displayA);
    }

    void normalizing_data()
    {
        QTest::addColumn<Rect>("frame");
        QTest::addColumn<Rect>("container");
        QTest::addColumn<NormalizedRect>("expected");

        QTest::newRow("left half") << Rect(0, 0, 720, 875) << Rect(0, 0, 1440, 875) << NormalizedRect{0, 0, 0.5, 1};
        // (1920 - 1440) / 1920 = 0.25 and 527.5 / 1055 = 0.5: the container's origin is subtracted
        // before dividing by its size.
        QTest::newRow("offset container") << Rect(1920, 527.5, 480, 263.75) << Rect(1440, 0, 1920, 1055)
                                          << NormalizedRect{0.25, 0.5, 0.25, 0.25};
        QTest::newRow("outside the container keeps its fractions") << Rect(-720, 875, 1440, 875) << Rect(0, 0, 1440, 875)
                                                                   << NormalizedRect{-0.5, 1, 1, 1};
        // A container without width or height gives nothing to divide by, so the result falls back
        // to the whole container, even when only one side is zero.
        QTest::newRow("zero-width container") << Rect(5, 5, 10, 10) << Rect(0, 0, 0, 875) << NormalizedRect{0, 0, 1, 1};
        QTest::newRow("zero-height container") << Rect(5, 5, 10, 10) << Rect(0, 0, 1440, 0) << NormalizedRect{0, 0, 1, 1};
        QTest::newRow("null container") << Rect(5, 5, 10, 10) << Rect::null() << NormalizedRect{0, 0, 1, 1};
    }

    void normalizing()
    {
        QFETCH(Rect, frame);
        QFETCH(Rect, container);
        QFETCH(NormalizedRect, expected);
        const NormalizedRect fractions = NormalizedRect::fromFrame(frame, container);
        QCOMPARE(fractions, expected);
        // The way back is checked only for containers with an area, since the fallback no longer
        // holds anything of the original frame.
        if (container.width() > 0 && container.height() > 0)
            COMPARE_RECT(fractions.toFrame(container), frame);
    }

    void toFrameAppliesNoClamping()
    {
        // x is 100 + 1.5 × 1000 = 1600 and y is 100 - 0.2 × 500 = 0. The extra parentheses keep
        // the commas inside the braces from splitting the macro's arguments.
        COMPARE_RECT((NormalizedRect{1.5, -0.2, 2, 0.5}.toFrame(Rect(100, 100, 1000, 500))), Rect(1600, 0, 2000, 250));
        // The whole-container fallback lands on the container itself.
        COMPARE_RECT((NormalizedRect{0, 0, 1, 1}.toFrame(Rect(1440, 0, 1920, 1055))), Rect(1440, 0, 1920, 1055));
    }

    void normalizedJson()
    {
        // A third has no finite decimal form, so this value also tests that the number survives
        // being written as text.
        const NormalizedRect original{0.125, 1.0 / 3, 0.5, 0.75};
        const QByteArray text = QJsonDocument(original.toJson()).toJson(QJsonDocument::Compact);
        const auto decoded = NormalizedRect::fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(decoded, original);

        // No range check; other keys are ignored.
        const auto outOfRange = NormalizedRect::fromJson(
            QJsonDocument::fromJson(R"({"x": 1.5, "y": -0.2, "width": 1, "height": 0.5, "display": 7})").object());
        QCOMPARE(outOfRange, (NormalizedRect{1.5, -0.2, 1, 0.5}));
    }

    void malformedNormalizedJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reasonMentions");

        QTest::newRow("no height") << QByteArray(R"({"x": 0, "y": 0, "width": 1})") << QStringLiteral("height");
        // The quotes are part of the expected text, because a bare x could match a letter in some
        // other word of the reason.
        QTest::newRow("no x") << QByteArray(R"({"y": 0, "width": 1, "height": 1})") << QStringLiteral("\"x\"");
        // Numeric text is not converted: a string is rejected even when it reads as a number.
        QTest::newRow("width as text") << QByteArray(R"({"x": 0, "y": 0, "width": "1", "height": 1})") << QStringLiteral("width");
        QTest::newRow("y null") << QByteArray(R"({"x": 0, "y": null, "width": 1, "height": 1})") << QStringLiteral("\"y\"");
        QTest::newRow("array") << QByteArray("[0, 0, 1, 1]") << QStringLiteral("object");
    }

    void malformedNormalizedJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reasonMentions);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // Calling object() on an array document would give an empty object, and the array row
        // would then test missing keys instead of the wrong kind of value.
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        QString reason;
        QCOMPARE(NormalizedRect::fromJson(value, &reason), std::nullopt);
        QVERIFY2(reason.contains(reasonMentions), qPrintable(reason));
    }
};

// The guiless main creates only a QCoreApplication, so these tests need no window system.
QTEST_GUILESS_MAIN(DisplayGeometryTest)
#include "DisplayGeometryTest.moc"
