// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherPanel.h"

#include "SwitcherKeyTranslator.h"
#include "DesignContext.h"
#include "SwitcherPanelHost.h"
#include "WindowSwitcherItemModel.h"

#include "screens/Screens.h"
#include "windowserver/Compositor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtMath>

#include <algorithm>

namespace
{
Q_LOGGING_CATEGORY(lcSwitcherPanel, "tavikly.switcher")
}

WindowSwitcherPanel::WindowSwitcherPanel(SwitcherPanelHost &host)
    : m_host(host)
    , m_engine(std::make_unique<QQmlEngine>())
    , m_window(std::make_unique<QQuickWindow>())
{
    m_coversVisibleFrame = Compositor::isRunning();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    DesignContext::install(*m_engine, host.appearance(), nullptr);
    m_engine->addImageProvider(WindowSwitcherItemModel::providerName, new WindowSwitcherImageProvider(host.itemModel()));

    m_window->setObjectName(QStringLiteral("cmd-tab-panel"));
    m_window->setTitle(QStringLiteral("cmd-tab-panel"));
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    m_window->setColor(m_coversVisibleFrame ? Qt::transparent : Qt::black);
    m_window->installEventFilter(this);
    m_window->installEventFilter(new SwitcherKeyTranslator(host, this));

    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Switcher/views/WindowSwitcherView.qml")));
    // Qt 6.4 crashes when asked to create from a component that did not load.
    if (!component.isReady()) {
        qCCritical(lcSwitcherPanel).noquote() << "The switcher view could not be loaded:" << component.errorString();
        return;
    }
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(host.panelViewSource())}, {QStringLiteral("showsBackdrop"), m_coversVisibleFrame},
         {QStringLiteral("animates"), false}});
    m_view = qobject_cast<QQuickItem *>(object);
    if (!m_view) {
        delete object;
        qCCritical(lcSwitcherPanel) << "The switcher view is not an item";
        return;
    }
    m_view->setParentItem(m_window->contentItem());
    m_view->setParent(m_window.get());
    // Emitted on the render thread; the queued call lands on the main thread.
    connect(m_window.get(), &QQuickWindow::frameSwapped, this, [this] {
        if (!m_awaitingFrame)
            return;
        m_awaitingFrame = false;
        // Shown as it stands; from here on a change of the selection eases.
        if (m_view)
            m_view->setProperty("animates", true);
        for (const auto &work : std::exchange(m_afterFrame, {}))
            work();
    }, Qt::QueuedConnection);
    const auto fit = [this] { m_view->setSize(m_window->size()); };
    connect(m_window.get(), &QWindow::widthChanged, this, fit);
    connect(m_window.get(), &QWindow::heightChanged, this, fit);
    // Without a compositor the window is the card panel: it follows the height the view asks
    // for (the error line appearing, say), about the same centre.
    QQmlProperty(m_view, QStringLiteral("panelHeight")).connectNotifySignal(this, SLOT(followPanelHeight()));
}

int WindowSwitcherPanel::panelHeight(const Size &panelSize) const
{
    const qreal asked = m_view ? m_view->property("panelHeight").toReal() : 0;
    return qCeil(std::max(panelSize.height, asked));
}

void WindowSwitcherPanel::followPanelHeight()
{
    if (m_coversVisibleFrame || !m_window->isVisible())
        return;
    QRect rect = m_window->geometry();
    const QPoint centre = rect.center();
    rect.setHeight(std::min(panelHeight(Size{double(rect.width()), 0}), m_heightBound));
    rect.moveCenter(centre);
    m_window->setGeometry(rect);
}

WindowSwitcherPanel::~WindowSwitcherPanel()
{
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_view;
    m_view = nullptr;
    m_window.reset();
}

void WindowSwitcherPanel::present(const std::optional<Rect> &visibleFrame, const Size &panelSize, Screens &screens)
{
    // The view's rows as drawn may need more than the layout's height: never more than the frame.
    QSize panel(qCeil(panelSize.width), panelHeight(panelSize));
    if (visibleFrame) {
        const QRect native = Screens::toNative(*visibleFrame, screens.primaryScreenMaxY(), screens.nativePrimaryOrigin());
        m_heightBound = native.height();
        panel.setHeight(std::min(panel.height(), m_heightBound));
        if (m_coversVisibleFrame) {
            m_window->setGeometry(native);
        } else {
            QRect rect(QPoint(), panel);
            rect.moveCenter(native.center());
            m_window->setGeometry(rect);
        }
    } else {
        const QRect available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1440, 900);
        m_heightBound = available.height();
        panel.setHeight(std::min(panel.height(), m_heightBound));
        QRect rect(QPoint(), m_coversVisibleFrame ? available.size() : panel);
        rect.moveCenter(available.center());
        m_window->setGeometry(rect);
    }
    if (m_view) {
        m_view->setSize(m_window->size());
        // The pointer where it rests now is no choice of a card; the view waits for it to move.
        QMetaObject::invokeMethod(m_view, "noteAppearance", Q_ARG(QVariant, QVariant(QPointF(QCursor::pos()))));
    }
    m_awaitingFrame = true;
    m_window->setPersistentSceneGraph(true);
    m_window->setPersistentGraphics(true);
    m_window->show();
    m_window->raise();
    // A kept window that shows the same content may draw nothing new: ask for a frame.
    m_window->update();
    if (m_view)
        m_view->forceActiveFocus();
    m_window->setKeyboardGrabEnabled(true);
    m_window->setMouseGrabEnabled(true);
}

void WindowSwitcherPanel::prepareContent(const Size &panelSize)
{
    if (!m_view || m_window->isVisible())
        return;
    const QSize size(qCeil(panelSize.width), panelHeight(panelSize));
    m_view->setSize(size);
    // Laid out as a frame would: parents before children, twice, since the grid's cards and
    // their rows only exist once the first pass has sized the grid.
    for (int pass = 0; pass < 2; ++pass) {
        QList<QQuickItem *> items{m_view};
        for (qsizetype i = 0; i < items.size(); ++i) {
            items.at(i)->ensurePolished();
            items.append(items.at(i)->childItems());
        }
    }
    // The software renderer draws a hidden window as it would a shown one, into the window's
    // own renderer and nodes, which the first present() then finds made. Other backends would
    // make a renderer of their own for it and drop it: no use.
    if (QQuickWindow::sceneGraphBackend() == QLatin1String("software") && !m_coversVisibleFrame) {
        m_window->resize(size);
        m_window->grabWindow();
    }
}

void WindowSwitcherPanel::releaseResources()
{
    if (m_window->isVisible())
        return;
    // Hidden, the window lets its scene graph and graphics go; present() keeps them again.
    m_window->setPersistentSceneGraph(false);
    m_window->setPersistentGraphics(false);
    m_window->releaseResources();
    // The software renderer keeps its nodes, and the pictures they hold, until it draws again:
    // drawn once hidden, the nodes let go of the pictures the view no longer shows.
    if (QQuickWindow::sceneGraphBackend() == QLatin1String("software") && m_window->handle())
        m_window->grabWindow();
}

void WindowSwitcherPanel::whenDrawn(std::function<void()> work)
{
    if (m_awaitingFrame) {
        m_afterFrame.push_back(std::move(work));
        return;
    }
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void WindowSwitcherPanel::hide()
{
    m_awaitingFrame = false;
    m_afterFrame.clear();
    releaseInput();
    m_window->hide();
    // The next session's selection is set while closed: shown in place, not eased from this one's.
    if (m_view)
        m_view->setProperty("animates", false);
}

void WindowSwitcherPanel::releaseInput()
{
    m_window->setKeyboardGrabEnabled(false);
    m_window->setMouseGrabEnabled(false);
}

bool WindowSwitcherPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Under the pointer grab a press outside the window still arrives here, outside its bounds.
    if (watched == m_window.get() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!QRectF(QPointF(), m_window->size()).contains(press->position())) {
            m_host.dismiss();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_WindowSwitcherPanel.cpp"
