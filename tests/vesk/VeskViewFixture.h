// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeScreens.h"
#include "FakeVeskPanel.h"
#include "ManualScheduler.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "Vesk.h"
#include "VeskChromeMetrics.h"
#include "VeskFixture.h"

#include <QAbstractAnimation>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

const QColor leadingColor(0xe0, 0x58, 0x4f);
const QColor trailingColor(0x5f, 0xd0, 0x68);
const QColor expandedColor(0x3a, 0x7b, 0xd5);
const QColor black(Qt::black);
const QColor clear(Qt::white); // the window's own colour, where the view draws nothing

//! Qt Quick's animations on a clock that moves only when the test moves it.
class ManualAnimationDriver final : public QAnimationDriver
{
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }
    //! Starts the animations waiting to start (Qt starts them from the event loop), then moves them \a ms on.
    void advanceMs(qint64 ms)
    {
        QCoreApplication::processEvents();
        m_elapsed += ms;
        advance();
    }
    [[nodiscard]] qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

/*!
 * \brief A view over a real surface on the manual clocks: screen 1 is 1512 wide with a top panel
 * of the given height (so the stand-in notch is 300 wide and at least 28 tall), the panel is a
 * FakeVeskPanel and the harness window, 720 × 240, plays the panel's content.
 *
 * The contents have fixed ideal sizes: leading 24 × 20 (red), trailing 52 × 20 (green), expanded
 * 300 × 150 (blue); the expanded one shows the insets it is handed and can publish a colour.
 * expandedQml, when given, is the expanded content's document instead. The surface follows the
 * harness's fake desktop for reduced motion.
 */
struct ViewFixture {
    QmlHarness harness;
    ManualAnimationDriver animations;
    ManualScheduler scheduler;
    FakeScreens screens;
    FakeVeskPanel panel{scheduler};
    CountingVeskHaptics haptics;
    std::unique_ptr<Vesk> vesk;
    QQuickItem *view = nullptr;
    VeskChromeMetrics *metrics = nullptr;

    explicit ViewFixture(VeskPresentation presentation, double menubarHeight = 32, bool expandedOnly = false,
                         const QString &expandedQml = {})
    {
        screens.addScreen(1, Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 982 - menubarHeight));
        panel.containerOverride = QSizeF(720, 240);
        QQmlComponent leading(&harness.engine());
        leading.setData(QStringLiteral("import QtQuick\nRectangle { objectName: \"leadingContent\"; implicitWidth: 24; implicitHeight: 20; "
                                       "color: \"%1\" }")
                            .arg(leadingColor.name())
                            .toUtf8(),
                        QUrl());
        QQmlComponent trailing(&harness.engine());
        trailing.setData(QStringLiteral("import QtQuick\nRectangle { objectName: \"trailingContent\"; implicitWidth: 52; "
                                        "implicitHeight: 20; color: \"%1\" }")
                             .arg(trailingColor.name())
                             .toUtf8(),
                         QUrl());
        QQmlComponent expanded(&harness.engine());
        expanded.setData(expandedQml.isEmpty() ? QStringLiteral("import QtQuick\nimport VeskSurface\nRectangle { objectName: \"expandedContent\"; "
                                                                "implicitWidth: 300; implicitHeight: 150; color: \"%1\"; "
                                                                "property var insets: VeskEnvironment.contentInsets; "
                                                                "property var ambient: undefined; VeskAmbientColor.color: ambient }")
                                                     .arg(expandedColor.name())
                                                     .toUtf8()
                                               : expandedQml.toUtf8(),
                         QUrl());
        const VeskPlatform platform{scheduler, screens, panel, haptics, &harness.desktop()};
        vesk = expandedOnly ? std::make_unique<Vesk>(platform, VeskHoverBehavior{}, VeskStyle::standard, &expanded)
                            : std::make_unique<Vesk>(platform, VeskHoverBehavior{}, VeskStyle::standard, &expanded, &leading, &trailing);
        vesk->setPresentation(presentation);
        view = harness.load(QStringLiteral("VeskView { objectName: \"view\" }"), QSize(720, 240));
        if (!view)
            return;
        view->setProperty("vesk", QVariant::fromValue(vesk.get()));
        metrics = view->findChild<VeskChromeMetrics *>(QStringLiteral("veskChromeMetrics"));
    }

    //! Ends every running transition, then every running animation.
    void settle()
    {
        scheduler.advance(std::chrono::seconds(5));
        animations.advanceMs(5000);
        animations.advanceMs(5000);
    }
    //! Brings the surface to \a state on screen 1 and lets it settle.
    void show(VeskState state)
    {
        if (state == VeskState::expanded)
            vesk->expand(1);
        else if (state == VeskState::compact)
            vesk->compact(1);
        else {
            vesk->compact(1);
            settle();
            vesk->hide();
        }
        settle();
    }
    [[nodiscard]] QQuickItem *item(const QString &name) const { return findItem(view, name); }
    //! \a name's rectangle in the view's coordinates.
    [[nodiscard]] QRectF rectOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? QRectF(found->mapToItem(view, QPointF(0, 0)), found->size()) : QRectF();
    }
    //! Moves the pointer to \a point of the view.
    void pointAt(QPointF point) { QTest::mouseMove(harness.window(), view->mapToScene(point).toPoint()); }
};
