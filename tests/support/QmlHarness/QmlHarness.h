// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppearanceController.h"
#include "FakeDesktopAppearance.h"
#include "ManualScheduler.h"
#include "RelativeTimeClock.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQmlEngine>
#include <QSize>
#include <QString>

#include <memory>

class QQuickItem;
class QQuickWindow;

/*!
 * \brief One import line per QML module the test links ("import Tavikly.Core\n" …, "import VeskSurface\n").
 *
 * Defined, with the imports of those modules' plugins, by a source tavik_add_test generates for
 * each test that links the harness: a view test sees its own package's types and no other's.
 */
extern const char *const tavikQmlImports;

/*!
 * \brief Loads QML of the modules the test links (the Tavikly ones and VeskSurface) on the offscreen
 * platform, with a fake desktop.
 *
 * The harness owns a FakeDesktopAppearance and the appearance controller views resolve
 * against, the clock their relative times are told against (on a manual scheduler, so it never
 * ticks by itself), loads the design fonts, and renders with the software scene graph so that every
 * frame can be grabbed. load() puts one QML snippet into a window of the given size; find()
 * looks items up by objectName; grab() renders; save() writes a PNG under the build folder's
 * "screenshots". Make one harness per test function or per test case, after QGuiApplication.
 */
class QmlHarness
{
public:
    QmlHarness();
    ~QmlHarness();

    [[nodiscard]] FakeDesktopAppearance &desktop() { return *m_desktop; }
    [[nodiscard]] AppearanceController &appearance() { return *m_appearance; }
    [[nodiscard]] QQmlEngine &engine() { return *m_engine; }

    //! Sets the appearance setting and applies it.
    void setPreference(AppearancePreference preference);
    [[nodiscard]] QString appearanceName() const { return m_appearance->isDark() ? QStringLiteral("dark") : QStringLiteral("light"); }

    /*!
     * \brief Creates \a qml (a complete QML document; "import QtQuick" and the imports of the
     * modules the test links are added in front) as the content of a window of \a size, and shows it.
     *
     * Returns the root item, or null after a failed test check (the errors are reported).
     */
    QQuickItem *load(const QString &qml, QSize size);
    //! The item named \a objectName under the loaded root (the root itself included), or null.
    [[nodiscard]] QQuickItem *find(const QString &objectName) const;
    [[nodiscard]] QQuickItem *root() const { return m_root; }
    [[nodiscard]] QQuickWindow *window() const { return m_window.get(); }

    //! Renders the window as it is now.
    [[nodiscard]] QImage grab();
    //! The colour rendered at \a point of \a item (item coordinates) in \a image.
    [[nodiscard]] static QColor pixel(const QImage &image, const QQuickItem *item, QPointF point);
    //! Writes \a image as "<name>.png" under the build folder's screenshots; returns the path.
    static QString save(const QImage &image, const QString &name);
    //! Renders and saves as "<name>-<light|dark>.png"; returns the image.
    QImage grabAndSave(const QString &name);

private:
    std::unique_ptr<FakeDesktopAppearance> m_desktop;
    std::unique_ptr<AppearanceController> m_appearance;
    AppearancePreference m_preference = AppearancePreference::system;
    ManualScheduler m_clockScheduler;
    RelativeTimeClock m_clock{m_clockScheduler, [] { return QDateTime::currentDateTime(); }};
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
};

//! Whether \a actual is within \a tolerance per channel of \a expected.
[[nodiscard]] bool sameColor(const QColor &actual, const QColor &expected, int tolerance = 2);
