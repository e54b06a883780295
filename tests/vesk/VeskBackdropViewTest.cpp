// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskFeedbackOverlay.h"
#include "VeskMaterialView.h"
#include "VeskViewFixture.h"
#include "VeskViewOutline.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(VeskBackdrop)
Q_DECLARE_METATYPE(VeskPresentation)

namespace
{
using Material = VeskBackdrop::Material;

const QColor solidColor(200, 40, 60);
const QColor tint(40, 120, 220);
const QColor lightTint(120, 40, 0);

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

//! \a source laid over the opaque \a below with normal blending.
QColor over(const QColor &below, const QColor &source)
{
    const double a = source.alphaF();
    auto mix = [&](double b, double s) { return s * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(below.redF(), source.redF())), float(mix(below.greenF(), source.greenF())),
                            float(mix(below.blueF(), source.blueF())));
}

//! \a amount of \a light added to the opaque \a below, per channel, as light adds up.
QColor plus(const QColor &below, const QColor &light, double amount)
{
    auto add = [&](int b, int l) { return std::min(255, int(std::lround(b + l * amount))); };
    return QColor(add(below.red(), light.red()), add(below.green(), light.green()), add(below.blue(), light.blue()));
}

VeskBackdrop glass(double highlight)
{
    return VeskBackdrop::liquidGlass({tint, 0.35, highlight, std::nullopt});
}

QString formName(VeskPresentation presentation)
{
    return presentation == VeskPresentation::notch ? QStringLiteral("notch") : QStringLiteral("floating");
}

//! A compact surface on screen 1 with the view's appearance and compositor set, and its overlay.
struct CompactView : ViewFixture {
    VeskViewOutline *outline = nullptr;
    VeskFeedbackOverlay *overlay = nullptr;
    QRectF chrome;

    CompactView(VeskPresentation presentation, bool dark, const QString &expandedQml = {})
        : ViewFixture(presentation, 32, false, expandedQml)
    {
        if (!view)
            return;
        view->setProperty("dark", dark);
        outline = qobject_cast<VeskViewOutline *>(item(QStringLiteral("veskOutline")));
        overlay = qobject_cast<VeskFeedbackOverlay *>(item(QStringLiteral("veskFeedbackOverlay")));
        // Set, not read from the display, so that every run draws alike.
        outline->setComposited(false);
        show(VeskState::compact);
        chrome = rectOf(QStringLiteral("veskChrome"));
    }
    //! A point of the chrome between the sides, \a fromTop below its top edge (negative: above its bottom).
    [[nodiscard]] QPointF between(double fromTop) const
    {
        const double x = (rectOf(QStringLiteral("leadingContent")).right() + rectOf(QStringLiteral("trailingContent")).left()) / 2;
        return {x, fromTop >= 0 ? chrome.top() + fromTop : chrome.bottom() + fromTop};
    }
    //! The light is drawn as at \a seconds into its run.
    void drawAt(double seconds)
    {
        overlay->setClock([this, seconds] {
            const auto &event = overlay->event();
            return event ? event->startedAt.addMSecs(qint64(seconds * 1000)) : QDateTime::currentDateTimeUtc();
        });
    }
};
} // namespace

class VeskBackdropViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backdrops_data();
    void backdrops();
    void lightAlongTheOutline_data();
    void lightAlongTheOutline();
    void lightOnBlackAddsUp();
    void lightRunsOnlyWhileItChanges();
    void lightTakesNoInput();
};

void VeskBackdropViewTest::backdrops_data()
{
    QTest::addColumn<VeskPresentation>("presentation");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<VeskBackdrop>("backdrop");
    QTest::addColumn<QColor>("bottom");
    QTest::addColumn<QColor>("top");

    const QColor black(Qt::black);
    const Material sidebar = VeskBackdrop::Material::sidebar;
    for (const VeskPresentation presentation : {VeskPresentation::notch, VeskPresentation::automatic}) {
        for (const bool dark : {false, true}) {
            const QString suffix = QStringLiteral("%1-%2").arg(formName(presentation), dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QColor material = over(black, VeskMaterialView::materialColor(sidebar, dark));
            const QColor darkened = over(material, withAlpha(black, 0.3));
            const QColor glassBody = over(over(black, VeskMaterialView::materialColor(VeskBackdrop::Material::hudWindow, dark)),
                                          withAlpha(tint, 0.35));
            // 1.5 points below the top, the sheen (16 % white at the top, clear halfway down the
            // chrome 32 tall) is at 16 % × (1 − 1.5 / 16).
            const QColor sheened = over(glassBody, withAlpha(Qt::white, 0.16 * (1 - 1.5 / 16)));
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(name), suffix))); };
            row("default") << presentation << dark << VeskBackdrop::defaultBackdrop() << black << black;
            row("solid") << presentation << dark << VeskBackdrop::solid(solidColor) << solidColor << solidColor;
            row("material") << presentation << dark << VeskBackdrop::vibrancy({sidebar, VeskBackdrop::BlendingMode::behindWindow, 0})
                            << material << material;
            row("material-darkened")
                << presentation << dark << VeskBackdrop::vibrancy({sidebar, VeskBackdrop::BlendingMode::behindWindow, 0.3}) << darkened
                << darkened;
            row("glass") << presentation << dark << glass(0) << glassBody << glassBody;
            row("glass-highlight") << presentation << dark << glass(1) << glassBody << sheened;
        }
    }
}

// Each backdrop fills the chrome inside its outline, in both forms and appearances; without a
// compositor materials lie over black.
void VeskBackdropViewTest::backdrops()
{
    QFETCH(VeskPresentation, presentation);
    QFETCH(bool, dark);
    QFETCH(VeskBackdrop, backdrop);
    QFETCH(QColor, bottom);
    QFETCH(QColor, top);
    CompactView f(presentation, dark);
    QVERIFY(f.outline);
    f.vesk->setBackdrop(backdrop);
    const QImage image = f.harness.grab();
    QmlHarness::save(image, QStringLiteral("VeskBackdrop-%1").arg(QLatin1String(QTest::currentDataTag())));
    const auto at = [&](QPointF point) { return QmlHarness::pixel(image, f.view, point); };
    VERIFY_COLOR(at(f.between(-2.5)), bottom, 3);
    VERIFY_COLOR(at(f.between(1.5)), top, 3);
    // Outside the outline nothing is drawn.
    VERIFY_COLOR(at(f.chrome.bottomLeft() + QPointF(1, -1)), clear);
}

void VeskBackdropViewTest::lightAlongTheOutline_data()
{
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        const char *appearance = dark ? "dark" : "light";
        QTest::newRow(qPrintable(QStringLiteral("shimmer-%1").arg(QLatin1String(appearance)))) << false << dark;
        QTest::newRow(qPrintable(QStringLiteral("pulse-%1").arg(QLatin1String(appearance)))) << true << dark;
    }
}

// Mid-run over a material: the shimmer's band lights the middle of the outline, brighter there
// than at its ends where only the glow shows; the reduced pulse lights the outline evenly.
void VeskBackdropViewTest::lightAlongTheOutline()
{
    QFETCH(bool, reduceMotion);
    QFETCH(bool, dark);
    CompactView f(VeskPresentation::notch, dark);
    QVERIFY(f.overlay);
    f.harness.desktop().setAnimationsEnabled(!reduceMotion);
    QCOMPARE(f.overlay->reduceMotion(), reduceMotion);
    f.vesk->setBackdrop(VeskBackdrop::vibrancy({VeskBackdrop::Material::sidebar, VeskBackdrop::BlendingMode::behindWindow, 0}));
    f.drawAt(0.5);
    f.vesk->emitFeedback(VeskFeedback::shimmer, tint, 1, false);
    QCOMPARE(f.overlay->frame().variant, reduceMotion ? VeskFeedbackFrame::Variant::reduced : VeskFeedbackFrame::Variant::shimmer);
    QCOMPARE(f.overlay->frame().brightness, 1.0);

    const QImage image = f.harness.grab();
    QmlHarness::save(image, QStringLiteral("VeskFeedback-%1").arg(QLatin1String(QTest::currentDataTag())));
    const auto at = [&](QPointF point) { return QmlHarness::pixel(image, f.view, point); };
    const QPointF middle(f.chrome.center().x(), f.chrome.bottom() - 0.5);
    const QPointF end(f.chrome.left() + 0.1 * f.chrome.width(), f.chrome.bottom() - 0.5);
    const QColor beneath = at(f.between(-8));
    if (reduceMotion) {
        VERIFY_COLOR(at(middle), at(end), 2);
        QVERIFY(!sameColor(at(middle), beneath, 20));
    } else {
        QVERIFY2(at(middle).lightness() > at(end).lightness() + 40, qPrintable(at(middle).name() + at(end).name()));
    }
}

// On the default black chrome the light's layers add up as an additive blend would have them:
// the pulse is its tint at 0.7; the shimmer's band adds its white core to the glow beneath it.
void VeskBackdropViewTest::lightOnBlackAddsUp()
{
    for (const bool reduceMotion : {true, false}) {
        CompactView f(VeskPresentation::notch, false);
        QVERIFY(f.overlay);
        f.harness.desktop().setAnimationsEnabled(!reduceMotion);
        f.drawAt(0.5);
        f.vesk->emitFeedback(VeskFeedback::shimmer, lightTint, 1, false);
        const QImage image = f.harness.grab();
        QmlHarness::save(image, reduceMotion ? QStringLiteral("VeskFeedback-pulse-on-black") : QStringLiteral("VeskFeedback-shimmer-on-black"));
        const auto at = [&](QPointF point) { return QmlHarness::pixel(image, f.view, point); };
        const QPointF middle(f.chrome.center().x(), f.chrome.bottom() - 0.5);
        if (reduceMotion) {
            VERIFY_COLOR(at(middle), plus(Qt::black, lightTint, 0.7), 2);
            continue;
        }
        // Where the band is clear only the glow shows; in the middle the band's core adds to it.
        const QColor glow = at(QPointF(f.chrome.left() + 0.1 * f.chrome.width(), f.chrome.bottom() - 0.5));
        QVERIFY2(glow.red() > 10, qPrintable(glow.name()));
        // The band at the middle pixel's centre: from the white core (0.75) at 0.5 towards the
        // tint (0.95) at 0.58 of the gradient, which runs over the middle half of the chrome at p = 0.5.
        const QPointF pixelCentre = f.view->mapFromScene(QPointF(std::floor(f.view->mapToScene(middle).x()) + 0.5, 0));
        const double t = ((pixelCentre.x() - f.chrome.left()) / f.chrome.width() - 0.25) / 0.5;
        const double towardsTint = std::abs(t - 0.5) / 0.08;
        auto band = [&](int tintChannel) { return (1 - towardsTint) * 0.75 * 255 + towardsTint * 0.95 * tintChannel; };
        const QColor expected(std::min(255, int(std::lround(glow.red() + band(lightTint.red())))),
                              std::min(255, int(std::lround(glow.green() + band(lightTint.green())))),
                              std::min(255, int(std::lround(glow.blue() + band(lightTint.blue())))));
        VERIFY_COLOR(at(middle), expected, 3);
    }
}

// Display frames drive the light only while an event runs: none without one, none once a run
// has ended, and each frame shows the time it is drawn at.
void VeskBackdropViewTest::lightRunsOnlyWhileItChanges()
{
    CompactView f(VeskPresentation::notch, false);
    QVERIFY(f.overlay);
    QObject *frames = nullptr;
    for (QObject *child : f.overlay->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickFrameAnimation") == 0)
            frames = child;
    }
    QVERIFY(frames);
    QVERIFY(!f.overlay->isRunning());
    QVERIFY(!frames->property("running").toBool());
    f.animations.advanceMs(100);
    QCOMPARE(f.overlay->drawCount(), 0);

    double seconds = 0.25;
    f.overlay->setClock([&] {
        const auto &event = f.overlay->event();
        return event ? event->startedAt.addMSecs(qint64(seconds * 1000)) : QDateTime::currentDateTimeUtc();
    });
    f.vesk->emitFeedback(VeskFeedback::shimmer, tint, 1, false);
    QVERIFY(f.overlay->isRunning());
    QVERIFY(frames->property("running").toBool());
    QCOMPARE(f.overlay->frame().progress, 0.25);
    seconds = 0.5;
    f.animations.advanceMs(16);
    f.animations.advanceMs(16);
    QCOMPARE(f.overlay->frame().progress, 0.5);
    // The same sixtieth of a second twice is drawn once.
    const int draws = f.overlay->drawCount();
    f.animations.advanceMs(16);
    QCOMPARE(f.overlay->drawCount(), draws);

    // The run ends while the event is still published: the frames stop and the light is gone.
    seconds = 1.2;
    f.animations.advanceMs(16);
    QVERIFY(f.vesk->feedbackEvent());
    QVERIFY(!f.overlay->isRunning());
    QVERIFY(!frames->property("running").toBool());
    QCOMPARE(f.overlay->frame().variant, VeskFeedbackFrame::Variant::none);

    // A repeating one runs until it is replaced or cleared.
    f.vesk->emitFeedback(VeskFeedback::shimmer, tint, 1, true);
    QVERIFY(f.overlay->isRunning());
    f.vesk->emitFeedback(VeskFeedback::shimmer, tint, 1, false);
    f.scheduler.advance(std::chrono::milliseconds(1000));
    QVERIFY(!f.vesk->feedbackEvent());
    QVERIFY(!f.overlay->event());
    QVERIFY(!f.overlay->isRunning());
    QVERIFY(!frames->property("running").toBool());
}

// Clicks and hovering reach the chrome and its content beneath a running light.
void VeskBackdropViewTest::lightTakesNoInput()
{
    const QString content = QStringLiteral(
        "import QtQuick\nRectangle { objectName: \"expandedContent\"; implicitWidth: 300; implicitHeight: 150; color: \"#3a7bd5\"; "
        "property int clicks: 0; MouseArea { anchors.fill: parent; onClicked: parent.clicks++ } }");
    CompactView f(VeskPresentation::notch, false, content);
    QVERIFY(f.overlay);
    f.show(VeskState::expanded);
    f.vesk->emitFeedback(VeskFeedback::shimmer, tint, 1, true);
    QVERIFY(f.overlay->isRunning());
    const QRectF area = f.rectOf(QStringLiteral("expandedContent"));
    QVERIFY(!f.overlay->contains(f.overlay->mapFromItem(f.view, area.center())));
    QTest::mouseClick(f.harness.window(), Qt::LeftButton, Qt::NoModifier, f.view->mapToScene(area.center()).toPoint());
    QCOMPARE(f.item(QStringLiteral("expandedContent"))->property("clicks").toInt(), 1);
    f.pointAt(area.center());
    QVERIFY(f.vesk->isHovering());
}

QTEST_MAIN(VeskBackdropViewTest)

#include "VeskBackdropViewTest.moc"
