// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawEnumTesting.h"
#include "VeskAmbientColor.h"
#include "VeskContentInsets.h"
#include "VeskEdgeInsets.h"
#include "VeskFeedback.h"
#include "VeskHoverBehavior.h"
#include "VeskPresentation.h"
#include "VeskStyle.h"
#include "VeskTransitionConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>
#include <optional>

using RawEnumTesting::checkRawValues;

namespace {

//! The first element of the JSON array \a text, so that a bare JSON value can be written as text.
QJsonValue jsonValue(const char *text)
{
    // Qt's JSON parser reads whole documents, so the value is wrapped in brackets to form a
    // one-element array: 0 is parsed as [0]. Text that does not parse gives an empty array, and
    // at(0) then returns an undefined value rather than failing here.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// The reverse of jsonValue(): the value is written as a one-element array and the brackets are cut
// off again. For the string none the array is ["none"], 8 bytes, and the middle 6 are returned
// with their quotes.
QByteArray jsonText(const QJsonValue &value)
{
    // The compact format matters, because the indented one adds line breaks and spaces, and
    // cutting one byte from each end would no longer remove just the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

// QTest keeps each cell of a data table by its meta type, so the types used as columns are
// declared here. The macro specialises a global template and has to stay outside any namespace.
Q_DECLARE_METATYPE(VeskPresentation)
Q_DECLARE_METATYPE(VeskChromeForm)
Q_DECLARE_METATYPE(std::optional<VeskPresentation>)
Q_DECLARE_METATYPE(std::optional<VeskFeedback>)
Q_DECLARE_METATYPE(VeskStyle)
Q_DECLARE_METATYPE(QList<std::optional<QColor>>)
Q_DECLARE_METATYPE(std::optional<QColor>)

class VeskValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesInCaseOrder()
    {
        // The enumerator for "auto" is called automatic, since auto is a C++ keyword; the raw
        // value and the C++ name therefore differ for this case.
        checkRawValues<VeskPresentation>({QStringLiteral("auto"), QStringLiteral("notch"), QStringLiteral("floating")});
        checkRawValues<VeskFeedback>({QStringLiteral("shimmer"), QStringLiteral("none")});
    }

    // QTest pairs this table with decodingIsExact() by name and runs the test once per row. Both
    // enums are decoded from the same JSON, so a row states two results: "floating" is a
    // presentation and must be no feedback at all.
    void decodingIsExact_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<VeskPresentation>>("presentation");
        QTest::addColumn<std::optional<VeskFeedback>>("feedback");
        const std::optional<VeskPresentation> noPresentation;
        const std::optional<VeskFeedback> noFeedback;
        QTest::newRow("floating") << QByteArray(R"("floating")") << std::optional(VeskPresentation::floating) << noFeedback;
        QTest::newRow("auto") << QByteArray(R"("auto")") << std::optional(VeskPresentation::automatic) << noFeedback;
        QTest::newRow("capital F") << QByteArray(R"("Floating")") << noPresentation << noFeedback;
        QTest::newRow("empty string") << QByteArray(R"("")") << noPresentation << noFeedback;
        QTest::newRow("case name, not raw value") << QByteArray(R"("automatic")") << noPresentation << noFeedback;
        QTest::newRow("padded") << QByteArray(R"(" notch")") << noPresentation << noFeedback;
        // VeskFeedback::none is a real value, so the expected optional is filled. It must not be
        // confused with noFeedback, which means that decoding failed.
        QTest::newRow("none") << QByteArray(R"("none")") << noPresentation << std::optional(VeskFeedback::none);
        QTest::newRow("NONE") << QByteArray(R"("NONE")") << noPresentation << noFeedback;
        // A number is refused even where it could be the position of a case; only strings decode.
        QTest::newRow("ordinal") << QByteArray("0") << noPresentation << noFeedback;
        QTest::newRow("null") << QByteArray("null") << noPresentation << noFeedback;
    }

    void decodingIsExact()
    {
        // The type given to QFETCH has to be the type the column was added with, or the test
        // aborts.
        QFETCH(QByteArray, json);
        QFETCH(std::optional<VeskPresentation>, presentation);
        QFETCH(std::optional<VeskFeedback>, feedback);
        const QJsonValue value = jsonValue(json.constData());
        QString error;
        QCOMPARE(rawValueFromJson<VeskPresentation>(value, &error), presentation);
        // A failure says what was found; a success leaves the error alone.
        QCOMPARE(error.isEmpty(), bool(presentation));
        // For "Floating" the message has to contain Floating; for 0 and null, which are not
        // strings, it has to say so instead.
        if (!presentation)
            QVERIFY2(error.contains(value.isString() ? value.toString() : QStringLiteral("not a string")), qPrintable(error));
        // Decoding without an error pointer must work as well.
        QCOMPARE(rawValueFromJson<VeskFeedback>(value), feedback);
    }

    void encodingWritesTheRawValue()
    {
        // The spelling is pinned as literal text, because the round trips below would still pass
        // if encoder and decoder agreed on a wrong one.
        QCOMPARE(jsonText(rawValueToJson(VeskFeedback::none)), QByteArray(R"("none")"));
        QCOMPARE(jsonText(rawValueToJson(VeskPresentation::automatic)), QByteArray(R"("auto")"));
        // Going through allCases() brings a newly listed case into the round trip without a change
        // here.
        for (const VeskPresentation presentation : allCases<VeskPresentation>())
            QCOMPARE(rawValueFromJson<VeskPresentation>(rawValueToJson(presentation)), std::optional(presentation));
        for (const VeskFeedback feedback : allCases<VeskFeedback>())
            QCOMPARE(rawValueFromJson<VeskFeedback>(rawValueToJson(feedback)), std::optional(feedback));
    }

    // hasNotch decides the form only for automatic. The two explicit presentations keep their form
    // whichever way it is set.
    void resolvedForm_data()
    {
        QTest::addColumn<VeskPresentation>("presentation");
        QTest::addColumn<bool>("hasNotch");
        QTest::addColumn<VeskChromeForm>("form");
        QTest::newRow("auto, notch") << VeskPresentation::automatic << true << VeskChromeForm::notch;
        QTest::newRow("auto, no notch") << VeskPresentation::automatic << false << VeskChromeForm::floating;
        QTest::newRow("notch, notch") << VeskPresentation::notch << true << VeskChromeForm::notch;
        QTest::newRow("notch, no notch: the stand-in block") << VeskPresentation::notch << false << VeskChromeForm::notch;
        QTest::newRow("floating, notch") << VeskPresentation::floating << true << VeskChromeForm::floating;
        QTest::newRow("floating, no notch") << VeskPresentation::floating << false << VeskChromeForm::floating;
    }

    void resolvedForm()
    {
        QFETCH(VeskPresentation, presentation);
        QFETCH(bool, hasNotch);
        QFETCH(VeskChromeForm, form);
        // The leading :: is required: inside the class the plain name finds this slot, not the
        // free function under test.
        QCOMPARE(::resolvedForm(presentation, hasNotch), form);
    }

    // Bit 0 is holding and bit 1 is haptic feedback, so raw 3 is both.
    void hoverBehaviorSets_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<bool>("holds");
        QTest::addColumn<bool>("haptic");
        QTest::addColumn<bool>("isAll");
        QTest::newRow("empty") << qint64(0) << false << false << false;
        QTest::newRow("hold") << qint64(1) << true << false << false;
        QTest::newRow("haptic") << qint64(2) << false << true << false;
        QTest::newRow("both") << qint64(3) << true << true << true;
        // Further bits are kept and do nothing, so the set holds both members but is not "all".
        QTest::newRow("both and bit 2") << qint64(7) << true << true << false;
        QTest::newRow("bit 2 alone") << qint64(4) << false << false << false;
        // This raw value is negative, with only bits 63 and 0 set. Membership has to be tested on
        // the bits, as a comparison by size would miss the hold.
        QTest::newRow("sign bit and hold") << (std::numeric_limits<qint64>::min() | 1) << true << false << false;
    }

    void hoverBehaviorSets()
    {
        QFETCH(qint64, raw);
        QFETCH(bool, holds);
        QFETCH(bool, haptic);
        QFETCH(bool, isAll);
        const VeskHoverBehavior behavior(raw);
        QCOMPARE(behavior.contains(VeskHoverBehavior::holdWhileHovered), holds);
        QCOMPARE(behavior.contains(VeskHoverBehavior::hapticFeedback), haptic);
        QCOMPARE(behavior == VeskHoverBehavior::all, isAll);
        // Containing a set means containing every member of it: raw 1 shares a bit with all, yet
        // does not contain it.
        QCOMPARE(behavior.contains(VeskHoverBehavior::all), holds && haptic);
        // Unknown bits are not masked off on construction, so 7 stays 7 and compares unequal to
        // all, which is 3.
        QCOMPARE(behavior.rawValue, raw);
    }

    void hoverBehaviorOperations()
    {
        QCOMPARE(VeskHoverBehavior::all.rawValue, qint64(3));
        const VeskHoverBehavior listed{VeskHoverBehavior::holdWhileHovered, VeskHoverBehavior::hapticFeedback};
        QCOMPARE(listed, VeskHoverBehavior::all);
        QCOMPARE(VeskHoverBehavior::holdWhileHovered | VeskHoverBehavior::hapticFeedback, VeskHoverBehavior::all);
        QCOMPARE(VeskHoverBehavior::all & VeskHoverBehavior::hapticFeedback, VeskHoverBehavior::hapticFeedback);
        QVERIFY((VeskHoverBehavior::holdWhileHovered & VeskHoverBehavior::hapticFeedback).isEmpty());
        QCOMPARE(VeskHoverBehavior{}, VeskHoverBehavior(0));
        // The empty set contains itself. A test for a shared bit, (a & b) != 0, would get this
        // wrong; comparing (a & b) with b gets it right.
        QVERIFY(VeskHoverBehavior{}.contains(VeskHoverBehavior{}));
        // Equal sets have to hash equally to work as keys in QHash and QSet.
        QCOMPARE(qHash(VeskHoverBehavior::all), qHash(VeskHoverBehavior(3)));
    }

    // Each field becomes the larger of zero and itself less the amount, independently of the
    // others. In the first row 4 - 10 stops at 0 while 20 - 10 leaves 10.
    void reduced_data()
    {
        QTest::addColumn<VeskContentInsets>("insets");
        QTest::addColumn<double>("amount");
        QTest::addColumn<VeskContentInsets>("expected");
        QTest::newRow("some fields reach zero") << VeskContentInsets{4, 20, 8, 12} << 10.0 << VeskContentInsets{0, 10, 0, 2};
        QTest::newRow("a field equal to the amount") << VeskContentInsets{10, 11, 9, 10} << 10.0 << VeskContentInsets{0, 1, 0, 0};
        QTest::newRow("by zero") << VeskContentInsets{4, 20, 8, 12} << 0.0 << VeskContentInsets{4, 20, 8, 12};
        // Subtracting -2 adds 2 to each field, so 0 becomes 2; negative amounts are not clamped.
        QTest::newRow("by a negative amount grows") << VeskContentInsets{4, 0, 8, 12} << -2.0 << VeskContentInsets{6, 2, 10, 14};
        // The floor applies to the result, so -3 - 1 = -4 comes out as 0.
        QTest::newRow("negative fields become zero") << VeskContentInsets{-3, 5, 0, 1} << 1.0 << VeskContentInsets{0, 4, 0, 0};
        QTest::newRow("zero") << VeskContentInsets::zero << 5.0 << VeskContentInsets::zero;
    }

    void reduced()
    {
        QFETCH(VeskContentInsets, insets);
        QFETCH(double, amount);
        QFETCH(VeskContentInsets, expected);
        QCOMPARE(insets.reduced(amount), expected);
    }

    // Apart from the first row and the swapped sides, each row changes one number of the standard
    // style, so a field left out of the comparison fails the row named after it. The inset
    // arguments run top, bottom, leading, trailing.
    void styleEquality_data()
    {
        QTest::addColumn<VeskStyle>("style");
        QTest::addColumn<bool>("equal");
        QTest::newRow("the same numbers") << VeskStyle{15, 20, VeskEdgeInsets(0, 8, 8, 8)} << true;
        QTest::newRow("top radius") << VeskStyle{16, 20, VeskEdgeInsets::standardExpanded} << false;
        QTest::newRow("bottom radius") << VeskStyle{15, 19, VeskEdgeInsets::standardExpanded} << false;
        QTest::newRow("top inset") << VeskStyle{15, 20, VeskEdgeInsets(1, 8, 8, 8)} << false;
        QTest::newRow("bottom inset") << VeskStyle{15, 20, VeskEdgeInsets(0, 9, 8, 8)} << false;
        QTest::newRow("leading inset") << VeskStyle{15, 20, VeskEdgeInsets(0, 8, 9, 8)} << false;
        QTest::newRow("trailing inset") << VeskStyle{15, 20, VeskEdgeInsets(0, 8, 8, 9)} << false;
        // Leading and trailing are not interchangeable.
        QTest::newRow("sides swapped") << VeskStyle{15, 20, VeskEdgeInsets(0, 8, 7, 9)} << false;
    }

    void styleEquality()
    {
        QFETCH(VeskStyle, style);
        QFETCH(bool, equal);
        // Both operand orders are compared, so equality has to be symmetric.
        QCOMPARE(style == VeskStyle::standard, equal);
        QCOMPARE(VeskStyle::standard == style, equal);
    }

    void constantsAndDefaults()
    {
        QCOMPARE(VeskEdgeInsets::zero, VeskEdgeInsets(0, 0, 0, 0));
        // A single argument sets all four sides.
        QCOMPARE(VeskEdgeInsets(6), VeskEdgeInsets(6, 6, 6, 6));
        const VeskEdgeInsets standard = VeskEdgeInsets::standardExpanded;
        QCOMPARE(standard.top, 0.0);
        QCOMPARE(standard.bottom, 8.0);
        QCOMPARE(standard.leading, 8.0);
        QCOMPARE(standard.trailing, 8.0);
        QCOMPARE(VeskStyle::standard.topCornerRadius, 15.0);
        QCOMPARE(VeskStyle::standard.bottomCornerRadius, 20.0);
        QCOMPARE(VeskStyle::standard.expandedContentInsets, VeskEdgeInsets::standardExpanded);
        QCOMPARE(VeskContentInsets{}, VeskContentInsets::zero);

        const VeskTransitionConfiguration configuration;
        // The three default springs differ only in their second number: 0.7 for opening, 1.0 for
        // closing and 0.85 for conversion.
        QCOMPARE(configuration.openingAnimation, std::optional(VeskSpring(0.4, 0.7, 0)));
        QCOMPARE(configuration.closingAnimation, std::optional(VeskSpring(0.4, 1.0, 0)));
        QCOMPARE(configuration.conversionAnimation, std::optional(VeskSpring(0.4, 0.85, 0)));
        QVERIFY(!configuration.skipIntermediateHides);
        QVERIFY(!configuration.animationDuration);
        QVERIFY(!configuration.layoutGraceDuration);
        VeskTransitionConfiguration quiet = configuration;
        // An animation can be absent, and a configuration without one differs from a configuration
        // that has it.
        quiet.openingAnimation.reset();
        QVERIFY(quiet != configuration);
        QVERIFY(VeskSpring(0.4, 0.7) != VeskSpring(0.4, 0.7, 0.1));
    }

    // The last colour present in the list wins, and absent entries are skipped rather than
    // clearing it: red, none, blue gives blue, while red, none stays red.
    void ambientCombination_data()
    {
        QTest::addColumn<QList<std::optional<QColor>>>("published");
        QTest::addColumn<std::optional<QColor>>("combined");
        const std::optional<QColor> none;
        // The colours are typed as optionals so that QList{red, none} deduces the exact list type
        // of the column.
        const std::optional<QColor> red = QColor(Qt::red);
        const std::optional<QColor> blue = QColor(Qt::blue);
        QTest::newRow("red, none, blue") << QList{red, none, blue} << blue;
        QTest::newRow("red, none") << QList{red, none} << red;
        QTest::newRow("none, red") << QList{none, red} << red;
        QTest::newRow("blue, red") << QList{blue, red} << red;
        QTest::newRow("none") << QList{none} << none;
        // With no elements to deduce from, the list type has to be spelled out.
        QTest::newRow("no publisher") << QList<std::optional<QColor>>{} << none;
        // Transparent is a colour, not an absence.
        QTest::newRow("red, transparent") << QList{red, std::optional(QColor(Qt::transparent))} << std::optional(QColor(Qt::transparent));
    }

    void ambientCombination()
    {
        QFETCH(QList<std::optional<QColor>>, published);
        QFETCH(std::optional<QColor>, combined);
        QCOMPARE(VeskAmbientColor::combine(published), combined);
    }
};

// The tests run on a QCoreApplication without a display; QColor needs no GUI application. The moc
// include that follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(VeskValuesTest)

#include "VeskValuesTest.moc"
