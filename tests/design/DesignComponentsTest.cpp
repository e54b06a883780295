// SPDX-License-Identifier: GPL-3.0-or-later
#include "QmlHarness.h"
#include "StatusPillTone.h"
#include "TToken.h"

#include <QQuickItem>
#include <QTest>

Q_DECLARE_METATYPE(AppearancePreference)

namespace {

ColorScheme schemeOf(AppearancePreference preference)
{
    return preference == AppearancePreference::dark ? ColorScheme::dark : ColorScheme::light;
}

void addAppearanceRows()
{
    QTest::addColumn<AppearancePreference>("preference");
    QTest::newRow("light") << AppearancePreference::light;
    QTest::newRow("dark") << AppearancePreference::dark;
}

// A page of the surface colour around the component under test.
QString page(const QString &body)
{
    return QStringLiteral("Rectangle { color: TToken.surface\n%1\n}").arg(body);
}

} // namespace

#define VERIFY_COLOR(actual, expected)                                                                                 \
    QVERIFY2(sameColor((actual), (expected)),                                                                          \
             qPrintable(QStringLiteral("%1 is %2, expected %3").arg(QLatin1String(#actual), (actual).name(), (expected).name())))

class DesignComponentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void panel_data() { addAppearanceRows(); }
    void panel();
};

void DesignComponentsTest::panel()
{
    QFETCH(AppearancePreference, preference);
    const ColorScheme scheme = schemeOf(preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QQuickItem *root = harness.load(page(QStringLiteral(R"(
        TPanel { objectName: "plain"; x: 20; y: 20; width: 200; padding: 16; radius: 14
            Text { text: "Plain panel"; font: TFont.headline; color: TToken.textPrimary } }
        TPanel { objectName: "raised"; x: 240; y: 20; width: 200; raised: true
            Text { text: "Raised panel"; font: TFont.headline; color: TToken.textPrimary } }
    )")), QSize(460, 120));
    QVERIFY(root);
    const QImage image = harness.grabAndSave(QStringLiteral("TPanel"));
    QQuickItem *plain = harness.find(QStringLiteral("plain"));
    QQuickItem *raised = harness.find(QStringLiteral("raised"));
    QVERIFY(plain && raised);
    VERIFY_COLOR(QmlHarness::pixel(image, root, {5, 5}), TToken::surface().color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, plain, {100, plain->height() - 5}), TToken::surface().color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, raised, {100, raised->height() - 5}), TToken::surfaceRaised().color(scheme));
    VERIFY_COLOR(QmlHarness::pixel(image, plain, {100, 0.5}), TToken::border().color(scheme));
}

QTEST_MAIN(DesignComponentsTest)
#include "DesignComponentsTest.moc"
