// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarExtraScene.h"

#include "AppEnvironment.h"
#include "AppLog.h"
#include "AppearanceController.h"
#include "DesignContext.h"
#include "MenuBarPanelSize.h"
#include "OpenWindowAction.h"
#include "SceneWindow.h"
#include "SymbolCatalog.h"
#include "TToken.h"

#include "appwindows/QtWindowRegistry.h"
#include "scheduler/Scheduler.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>

#include <array>
#include <chrono>

namespace
{
//! The tray icon's sizes, the largest last.
constexpr std::array iconSides{16, 22, 24, 32, 48, 64};

qint64 nowMs(const AppEnvironment &environment)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(environment.scheduler().now().time_since_epoch()).count();
}
} // namespace

MenuBarExtraScene::MenuBarExtraScene(QQmlEngine &engine, AppEnvironment &environment, OpenWindowAction &openWindow,
                                     QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_environment(environment)
    , m_openWindow(openWindow)
    , m_trayIcon(std::make_unique<QSystemTrayIcon>())
{
    m_trayIcon->setIcon(symbolIcon());
    m_trayIcon->setToolTip(QString(title));
    if (AppearanceController *appearance = DesignContext::appearance(&m_engine))
        connect(appearance, &AppearanceController::darkChanged, this, [this] { m_trayIcon->setIcon(symbolIcon()); });

    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // An X tray that started after the application: Qt shows the icon's menu on a context
        // click once it has one; the first click makes it and shows it here.
        if (reason == QSystemTrayIcon::Context && !m_menu) {
            makeMenu();
            m_menu->popup(QCursor::pos());
            return;
        }
        if (reason != QSystemTrayIcon::Trigger)
            return;
        const QRect icon = m_trayIcon->geometry();
        togglePanel(icon.isValid() && !icon.isEmpty() ? icon.center() : QCursor::pos());
    });
}

MenuBarExtraScene::~MenuBarExtraScene()
{
    m_trayIcon->hide();
}

bool MenuBarExtraScene::install()
{
    // Shown even without a tray host: Qt puts the icon there once one starts.
    m_trayIcon->show();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        makeMenu();
        return true;
    }
    // The menu (and with it Qt Widgets' style, fonts and palettes) waits for a tray to show it in.
    qCWarning(tavikAppLog) << "No system tray is running, so Tavikly shows no tray icon; its main window stays available.";
    return false;
}

void MenuBarExtraScene::makeMenu()
{
    if (m_menu)
        return;
    m_menu = std::make_unique<QMenu>();
    QAction *settings = m_menu->addAction(QStringLiteral("Settings…"));
    connect(settings, &QAction::triggered, this, [this] { m_environment.openSettings(); });
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit Tavikly"));
    connect(quit, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    m_trayIcon->setContextMenu(m_menu.get());
}

QIcon MenuBarExtraScene::symbolIcon() const
{
    const QString symbolName = QStringLiteral("circle.grid.cross");
    const QString ligature = SymbolCatalog::ligature(symbolName);
    const QColor color = TToken::textPrimary().color(AppearanceController::schemeOf(DesignContext::appearance(&m_engine)));
    // The symbol's outline, taken once at the largest size and drawn scaled at each: text drawn at
    // six sizes would leave six font engines (the symbol font's shaping tables each) in Qt's font
    // cache for as long as the application runs.
    QFont font(SymbolCatalog::fontFamily());
    font.setPixelSize(iconSides.back());
    const QFontMetricsF metrics(font);
    QPainterPath outline;
    outline.addText(QPointF(), font, ligature);
    // Centred as a line of that text would be: its advance across, ascent and descent down.
    const QPointF lineCentre(metrics.horizontalAdvance(ligature) / 2, (metrics.descent() - metrics.ascent()) / 2);
    QIcon icon;
    for (int side : iconSides) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(side / 2.0, side / 2.0);
        painter.scale(qreal(side) / iconSides.back(), qreal(side) / iconSides.back());
        painter.translate(-lineCentre);
        painter.fillPath(outline, color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void MenuBarExtraScene::togglePanel(QPoint anchor)
{
    if (m_panel && m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    if (m_panelClosedAt >= 0 && nowMs(m_environment) - m_panelClosedAt < reopenGuardMs) {
        m_panelClosedAt = -1;
        return;
    }
    if (!m_panel && !makePanel())
        return;
    placePanel(anchor);
    QtWindowRegistry::front(m_panel.get());
}

bool MenuBarExtraScene::makePanel()
{
    m_panel = SceneWindow::make(m_engine, QStringLiteral("MainWindow/views/MenuBarPanel.qml"),
                                {{QStringLiteral("environment"), QVariant::fromValue(&m_environment)},
                                 {QStringLiteral("openWindow"), QVariant::fromValue(&m_openWindow)}},
                                "panel");
    if (!m_panel)
        return false;
    // Closes when the focus goes elsewhere, once it has had the focus at all.
    connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
        if (m_panel->isActive()) {
            m_panelHadFocus = true;
        } else if (m_panelHadFocus && m_panel->isVisible()) {
            m_panelHadFocus = false;
            m_panelClosedAt = nowMs(m_environment);
            m_panel->hide();
        }
    });
    connect(m_panel.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            m_panelHadFocus = false;
    });
    return true;
}

void MenuBarExtraScene::placePanel(QPoint anchor)
{
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // As high as the screen it opens on allows.
    const qreal height = MenuBarPanelSize::height(screen ? std::optional<qreal>(screen->availableGeometry().height())
                                                                 : std::nullopt);
    m_panel->resize(m_panel->width(), qRound(height));
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, m_panel->size());
    const QSize size = m_panel->size();
    // Below an icon in the upper half of the screen, above one in the lower half.
    int y = anchor.y() < area.center().y() ? anchor.y() + 16 : anchor.y() - 16 - size.height();
    int x = anchor.x() - size.width() / 2;
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    m_panel->setPosition(x, y);
}

#include "moc_MenuBarExtraScene.cpp"
