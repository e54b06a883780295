// SPDX-License-Identifier: GPL-3.0-or-later
#include "QmlHarness.h"

#include "DesignContext.h"
#include "SymbolCatalog.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <cstdlib>

QmlHarness::QmlHarness()
    : m_desktop(std::make_unique<FakeDesktopAppearance>())
    , m_appearance(std::make_unique<AppearanceController>(*m_desktop))
{
    // The software scene graph renders without a GPU, so every frame can be grabbed offscreen.
    static const bool softwareRendering = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(softwareRendering);
    loadDesignFonts();
    m_appearance->setPreferenceProvider([this] { return m_preference; });
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    DesignContext::install(*m_engine, m_appearance.get(), &m_clock);
}

QmlHarness::~QmlHarness()
{
    // Items and singletons go before the controller they follow.
    m_root = nullptr;
    m_window.reset();
    m_engine.reset();
}

void QmlHarness::setPreference(AppearancePreference preference)
{
    m_preference = preference;
    m_appearance->applyPreference();
}

QQuickItem *QmlHarness::load(const QString &qml, QSize size)
{
    m_root = nullptr;
    m_window.reset();

    QQmlComponent component(m_engine.get());
    const QString document = QStringLiteral("import QtQuick\nimport QtQuick.Layouts\n") + QLatin1String(tavikQmlImports) + qml;
    component.setData(document.toUtf8(), QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/test/Harness.qml")));
    QObject *object = component.create();
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning() << "the loaded object is not an item";
        delete object;
        return nullptr;
    }

    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    item->setParentItem(m_window->contentItem());
    item->setParent(m_window->contentItem());
    item->setSize(QSizeF(size));
    m_root = item;
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning() << "the window was not exposed";
    return m_root;
}

QQuickItem *QmlHarness::find(const QString &objectName) const
{
    if (!m_root)
        return nullptr;
    if (m_root->objectName() == objectName)
        return m_root;
    return m_root->findChild<QQuickItem *>(objectName);
}

QImage QmlHarness::grab()
{
    if (!m_window)
        return {};
    return m_window->grabWindow();
}

QColor QmlHarness::pixel(const QImage &image, const QQuickItem *item, QPointF point)
{
    const QPointF scene = item->mapToScene(point);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(int(scene.x() * ratio), int(scene.y() * ratio)));
}

QString QmlHarness::save(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral(TAVIK_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path))
        qWarning() << "cannot write" << path;
    return path;
}

QImage QmlHarness::grabAndSave(const QString &name)
{
    QImage image = grab();
    save(image, name + QLatin1Char('-') + appearanceName());
    return image;
}

bool sameColor(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}
