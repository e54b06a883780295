// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskQuickPanel.h"

#include "Vesk.h"
#include "VeskDragInterceptor.h"
#include "VeskPanelWindow.h"
#include "VeskViewOutline.h"

#include "panel/PanelWindowing.h"
#include "screens/Screens.h"

#include <QEasingCurve>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace
{
Q_LOGGING_CATEGORY(lcVeskPanel, "tavikly.vesk.panel")

const QString panelName = QStringLiteral("openvesk.panel");
const QUrl viewUrl(QStringLiteral("qrc:/qt/qml/VeskSurface/VeskView.qml"));

constexpr Qt::WindowFlags passiveFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
    | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus;

bool isEmpty(const QRectF &rect)
{
    return !(rect.width() > 0 && rect.height() > 0);
}

//! Room beyond the chrome's ends for the spring's overshoot, beside and below it.
constexpr qreal overshootMargin = 8;
//! Qt's own bound on a window's size: no bound at all.
constexpr int unboundedSize = (1 << 24) - 1;

//! \a a and \a b together; an empty one adds nothing.
QRectF joinedRects(const QRectF &a, const QRectF &b)
{
    if (isEmpty(a))
        return b;
    return isEmpty(b) ? a : a.united(b);
}

//! Whether two frames are the same to the pixel.
bool sameToThePixel(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) < 0.5 && std::abs(a.width() - b.width()) < 0.5
        && std::abs(a.height() - b.height()) < 0.5;
}

//! \a rect in the window's native pixels, grown to whole pixels.
QRect native(const QRectF &rect, qreal scale)
{
    return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
}
} // namespace

VeskQuickPanel::VeskQuickPanel(QQmlEngine &engine, Screens &screens, PanelWindowing &windowing, Scheduler &scheduler,
                               QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_screens(screens)
    , m_windowing(windowing)
    , m_scheduler(scheduler)
{
    if (!m_engine.importPathList().contains(QStringLiteral("qrc:/qt/qml")))
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    connect(&m_windowing, &PanelWindowing::compositorChanged, this, &VeskQuickPanel::requestRebuild);
    connect(&m_windowing, &PanelWindowing::screensChanged, this, &VeskQuickPanel::requestRebuild);
    connect(&m_windowing, &PanelWindowing::dragStarted, this, &VeskQuickPanel::beginDrag);
}

VeskQuickPanel::~VeskQuickPanel()
{
    close();
}

void VeskQuickPanel::setUp(Vesk &surface, const ScreenInfo &screen)
{
    close();
    if (m_surface != &surface) {
        disconnect(m_stateConnection);
        m_surface = &surface;
        m_stateConnection = connect(&surface, &Vesk::stateChanged, this, &VeskQuickPanel::applyInputShape);
    }
    m_screen = screen;
    m_mode = surface.panelInteractionMode();

    // The screen's full width by the top half of its height.
    const Rect frame = screen.frame;
    const Rect top(frame.minX(), frame.maxY() - frame.height() / 2, frame.width(), frame.height() / 2);
    const QRect geometry = Screens::toNative(top, m_screens.primaryScreenMaxY(), m_screens.nativePrimaryOrigin());
    m_size = geometry.size();

    m_translucent = m_windowing.isCompositorRunning();
    m_window = std::make_unique<VeskPanelWindow>();
    VeskPanelWindow *window = m_window.get();
    window->setObjectName(panelName);
    window->setTitle(panelName);
    window->setFlags(m_mode == VeskPanelInteractionMode::interactive ? passiveFlags & ~Qt::WindowDoesNotAcceptFocus : passiveFlags);
    if (m_translucent) {
        QSurfaceFormat format = window->format();
        format.setAlphaBufferSize(8);
        window->setFormat(format);
        window->setColor(Qt::transparent);
    } else {
        // Opaque: the bounding shape leaves only the chrome, so the black never shows.
        window->setColor(Qt::black);
    }
    m_container = geometry;
    m_windowGeometry = QRect();
    window->setRouting(
        [this](const QPointF &point) { return !isEmpty(m_interactive) && m_interactive.contains(point + windowOffset()); },
                       [this] { return m_captures && m_captures(); },
                       [this] {
                           if (m_onClick)
                               m_onClick();
                       });

    // Content made in the background (a Loader's asynchronous incubation) advances only under an
    // incubation controller; the engine's may be a window's that goes (a main window let go of
    // while closed), and this one lasts as long as the surface shows.
    m_engine.setIncubationController(window->incubationController());

    m_root = new QQuickItem(window->contentItem());
    m_root->setObjectName(QStringLiteral("veskPanelRoot"));
    m_root->setSize(geometry.size());
    m_root->setOpacity(0);

    QQmlComponent component(&m_engine, viewUrl);
    QObject *made = component.createWithInitialProperties({{QStringLiteral("vesk"), QVariant::fromValue(&surface)}});
    m_view = qobject_cast<QQuickItem *>(made);
    m_outline.clear();
    m_frame.clear();
    if (m_view) {
        m_view->setParent(m_root);
        m_view->setParentItem(m_root);
        m_view->setSize(geometry.size());
        // The chrome as drawn moves the window's edges: grown on its way out, shrunk once settled.
        m_frame = m_view->findChild<QQuickItem *>(QStringLiteral("veskChromeFrame"));
        if (m_frame) {
            for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged})
                connect(m_frame, signal, this, &VeskQuickPanel::fitWindow);
        }
    } else {
        delete made;
        qCWarning(lcVeskPanel) << "The surface's root view could not be made:" << component.errorString();
    }

    auto *interceptor = new VeskDragInterceptor(m_root);
    interceptor->setSize(geometry.size());
    interceptor->setZ(1);
    interceptor->setHandlers([this](const QPointF &point, const QList<QUrl> &urls) { return dragOver(point, urls); },
                             [this] { dragExit(); }, [this](const QList<QUrl> &urls) { return drop(urls); });

    connect(window, &VeskPanelWindow::nativeWindowMade, this, &VeskQuickPanel::applyWindowState);
    connect(window, &VeskPanelWindow::placed, this, &VeskQuickPanel::followWindowMove);
    if (!m_translucent)
        connect(window, &QQuickWindow::afterAnimating, this, &VeskQuickPanel::applyBoundingShape);
    fitWindow();
    window->create();
    Q_EMIT windowMade(window);
}

bool VeskQuickPanel::hasWindow() const
{
    return bool(m_window);
}

std::optional<ScreenInfo> VeskQuickPanel::screen() const
{
    return m_window ? m_screen : std::nullopt;
}

QQuickWindow *VeskQuickPanel::window() const
{
    return m_window.get();
}

void VeskQuickPanel::applyWindowState()
{
    if (!m_window)
        return;
    m_windowing.setPanelStates(m_window->winId());
    if (m_translucent)
        m_windowing.setBoundingShape(m_window->winId(), std::nullopt);
    m_boundingShape.reset();
    applyBoundingShape();
    m_inputShape.reset(); // a new native window: set it again
    applyInputShape();
}

void VeskQuickPanel::fadeIn()
{
    if (!m_window)
        return;
    m_window->show();
    // Mapped: the window manager now takes the states as requests.
    m_windowing.setPanelStates(m_window->winId());
    applyFocus(false);
    startFade(1, false);
}

void VeskQuickPanel::fadeOut(std::function<void()> completion)
{
    if (!m_window || !m_root) {
        QTimer::singleShot(0, std::move(completion));
        return;
    }
    finishFadeOut();
    m_fadeOutCompletion = std::move(completion);
    startFade(0, true);
}

void VeskQuickPanel::startFade(double to, bool out)
{
    if (!out)
        finishFadeOut();
    dropFade();
    m_fade = std::make_unique<QVariantAnimation>();
    // In from clear, always; out from wherever the content stands.
    const double from = out && m_root ? m_root->opacity() : (out ? 1.0 : 0.0);
    if (m_root)
        m_root->setOpacity(from);
    m_fade->setStartValue(from);
    m_fade->setEndValue(to);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(out ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    QPointer<QQuickItem> root = m_root;
    connect(m_fade.get(), &QVariantAnimation::valueChanged, this, [root](const QVariant &value) {
        if (root)
            root->setOpacity(value.toDouble());
    });
    if (out)
        connect(m_fade.get(), &QVariantAnimation::finished, this, &VeskQuickPanel::finishFadeOut);
    m_fade->start();
}

void VeskQuickPanel::dropFade()
{
    if (!m_fade)
        return;
    m_fade->disconnect(this);
    m_fade->stop();
    // It may be the one whose end led here.
    m_fade.release()->deleteLater();
}

void VeskQuickPanel::finishFadeOut()
{
    if (std::function<void()> completion = std::exchange(m_fadeOutCompletion, {}))
        completion();
}

void VeskQuickPanel::close()
{
    if (!m_window)
        return;
    endDrag();
    dropFade();
    // A fade cut short by the close still ends, on the next turn (it may be the caller's own).
    if (std::function<void()> completion = std::exchange(m_fadeOutCompletion, {}))
        QTimer::singleShot(0, std::move(completion));
    std::unique_ptr<VeskPanelWindow> window = std::move(m_window);
    window->setRouting({}, {}, {});
    window->hide();
    // It may be delivering the event that led here.
    window.release()->deleteLater();
    m_root.clear();
    m_view.clear();
    m_boundingShape.reset();
    m_inputShape.reset();
    m_previousActive = 0;
}

QSizeF VeskQuickPanel::containerSize() const
{
    return m_window ? QSizeF(m_size) : QSizeF();
}

void VeskQuickPanel::setInteractiveBounds(const QRectF &bounds)
{
    m_interactive = bounds;
    fitWindow();
    applyInputShape();
}

void VeskQuickPanel::setDragReceptionBounds(const QRectF &bounds)
{
    m_dragReception = bounds;
    if (m_dragWidened) {
        fitWindow();
        applyInputShape();
    }
}

void VeskQuickPanel::setClickHandlers(std::function<bool()> capturesPrimaryClick, std::function<void()> onPrimaryClick)
{
    m_captures = std::move(capturesPrimaryClick);
    m_onClick = std::move(onPrimaryClick);
}

void VeskQuickPanel::setInteractionMode(VeskPanelInteractionMode mode)
{
    const bool changed = m_mode != mode;
    m_mode = mode;
    applyFocus(changed);
}

void VeskQuickPanel::applyFocus(bool changed)
{
    if (!m_window)
        return;
    const WId own = m_window->winId();
    if (m_mode == VeskPanelInteractionMode::interactive) {
        m_window->setFlags(passiveFlags & ~Qt::WindowDoesNotAcceptFocus);
        if (!m_window->isVisible())
            return;
        const WId active = m_windowing.activeWindow();
        if (active != own) {
            // The window manager names no active window for a moment while it moves the focus:
            // the window to give the focus back to stays the one named before.
            if (active != 0)
                m_previousActive = active;
            m_windowing.activate(own);
        }
        return;
    }
    m_window->setFlags(passiveFlags);
    // Passive gives the focus back to the window that had it before the surface took it.
    if (changed && m_windowing.activeWindow() == own && m_previousActive != 0)
        m_windowing.activate(m_previousActive);
    m_previousActive = 0;
}

QList<QRect> VeskQuickPanel::inputShape() const
{
    return m_inputShape.value_or(QList<QRect>());
}

void VeskQuickPanel::applyInputShape()
{
    if (!m_window || !m_window->handle())
        return;
    const qreal scale = m_window->devicePixelRatio();
    QList<QRect> rects;
    const QPointF offset = windowOffset();
    // Hidden takes no clicks, even on a panel a superseded hide left open.
    if (m_surface && m_surface->state() != VeskState::hidden) {
        if (!isEmpty(m_interactive))
            rects << native(m_interactive.translated(-offset), scale);
        const QRectF reception = receptionRect();
        if (m_dragWidened && !isEmpty(reception) && !m_interactive.contains(reception))
            rects << native(reception.translated(-offset), scale);
    }
    if (rects == m_inputShape)
        return;
    m_inputShape = rects;
    m_windowing.setInputShape(m_window->winId(), rects);
}

void VeskQuickPanel::applyBoundingShape()
{
    if (!m_window || m_translucent || !m_window->handle())
        return;
    QRegion region;
    if (!m_outline && m_view)
        m_outline = m_view->findChild<VeskViewOutline *>();
    if (VeskViewOutline *outline = m_outline) {
        const QSizeF size(outline->width(), outline->height());
        if (size.width() > 0 && size.height() > 0 && outline->isVisible()) {
            region = m_outlineRegion.over(outline->shape(), QRectF(outline->mapToScene(QPointF(0, 0)), size), m_window->devicePixelRatio());
        }
    }
    // A drag source looks for its target within the bounding shape too: while a drag runs, the
    // shape takes in the reception area, which is then drawn as well.
    if (m_dragWidened && m_surface && m_surface->state() != VeskState::hidden && !isEmpty(receptionRect()))
        region += receptionRegion();
    if (m_boundingShape == region)
        return;
    m_boundingShape = region;
    m_windowing.setBoundingShape(m_window->winId(), region);
}

QRectF VeskQuickPanel::receptionRect() const
{
    return isEmpty(m_dragReception) ? m_interactive : m_dragReception;
}

// Drawn without a compositor, the reception area takes the outline's own form over what it was
// grown from: the notch a drag opens covers it, so the drawn notch stays that outline, rounded,
// rather than a square around it. Its grown margin takes no drag here.
QRegion VeskQuickPanel::receptionRegion()
{
    const qreal scale = m_window->devicePixelRatio();
    const QRectF reception = receptionRect().translated(-windowOffset());
    const QRectF area = reception.adjusted(Vesk::boundsGrowth, Vesk::boundsGrowth, -Vesk::boundsGrowth, -Vesk::boundsGrowth);
    if (!m_outlineRegion.made || isEmpty(area))
        return native(reception, scale);
    return m_receptionRegion.over(m_outlineRegion.shape, area, scale);
}

const QRegion &VeskQuickPanel::ShapeRegion::over(const VeskShape &outline, const QRectF &area, qreal ratio)
{
    if (made && outline == shape && area == rect && ratio == scale)
        return region;
    shape = outline;
    rect = area;
    scale = ratio;
    region = QRegion(QTransform::fromScale(ratio, ratio).map(outline.path(area)).toFillPolygon().toPolygon(), Qt::WindingFill);
    made = true;
    return region;
}

void VeskQuickPanel::beginDrag()
{
    if (!m_window)
        return;
    m_dragWidened = true;
    fitWindow();
    applyInputShape();
    applyBoundingShape();
    if (!m_dragPollTask.isPending())
        m_dragPollTask = m_scheduler.after(dragPoll, [this] { pollDrag(); });
}

void VeskQuickPanel::pollDrag()
{
    if (!m_dragWidened)
        return;
    if (m_windowing.isPointerButtonHeld()) {
        m_releasedPolls = 0;
    } else if (!m_dragOver || ++m_releasedPolls >= dropWaitPolls) {
        // A drag over the panel ends with its drop or leave, which come after the release: the
        // shape stays until then, or until they plainly never come.
        return endDrag();
    }
    m_dragPollTask = m_scheduler.after(dragPoll, [this] { pollDrag(); });
}

void VeskQuickPanel::endDrag()
{
    m_dragPollTask.cancel();
    m_dragOver = false;
    m_releasedPolls = 0;
    if (!m_dragWidened)
        return;
    m_dragWidened = false;
    fitWindow();
    applyInputShape();
    applyBoundingShape();
}

Qt::DropAction VeskQuickPanel::dragOver(const QPointF &point, const QList<QUrl> &urls)
{
    // A drag that left and came back over the chrome widens the shape again.
    if (!m_dragWidened)
        beginDrag();
    m_dragOver = true;
    const QRectF reception = receptionRect();
    if (isEmpty(reception) || !reception.contains(point) || urls.isEmpty() || !m_surface)
        return Qt::IgnoreAction;
    return m_surface->dragEntered(urls);
}

void VeskQuickPanel::dragExit()
{
    if (m_surface)
        m_surface->dragExited();
    endDrag();
}

bool VeskQuickPanel::drop(const QList<QUrl> &urls)
{
    return m_surface && m_surface->dropFiles(urls);
}

QRectF VeskQuickPanel::windowBounds() const
{
    return m_window ? QRectF(m_windowGeometry.translated(-m_container.topLeft())) : QRectF();
}

QPointF VeskQuickPanel::windowOffset() const
{
    return m_root ? -m_root->position() : QPointF();
}

QRectF VeskQuickPanel::shownFrame() const
{
    if (!m_frame || !m_view)
        return {};
    return m_frame->mapRectToItem(m_view, QRectF(0, 0, m_frame->width(), m_frame->height()));
}

void VeskQuickPanel::fitWindow()
{
    if (!m_window || !m_root)
        return;
    const QRectF shown = shownFrame();
    const QRectF target = m_surface ? m_surface->lastReportedChromeBounds() : QRectF();
    QRectF wanted = joinedRects(joinedRects(shown, target), m_interactive);
    if (m_dragWidened)
        wanted = joinedRects(wanted, receptionRect());
    if (isEmpty(wanted)) // nothing reported yet: a point at the top centre
        wanted = QRectF(m_size.width() / 2.0, 0, 1, 1);
    // The top edge is the screen's: the chrome overshoots only sideways and downwards.
    wanted.adjust(-overshootMargin, 0, overshootMargin, overshootMargin);
    QRect geometry = (wanted & QRectF(QPointF(0, 0), QSizeF(m_size))).toAlignedRect().translated(m_container.topLeft());
    // While the chrome moves the window only grows: what it leaves behind is still drawn on its way.
    const bool settled = isEmpty(target) || isEmpty(shown) || sameToThePixel(shown, target);
    if (!settled && m_windowGeometry.isValid())
        geometry = geometry.united(m_windowGeometry);
    if (geometry == m_windowGeometry)
        return;
    m_windowGeometry = geometry;
    // The size hints bound the window manager's resizing: opened up, then closed on the new size.
    m_window->setMaximumSize(QSize(unboundedSize, unboundedSize));
    m_window->setMinimumSize(QSize(0, 0));
    m_window->setGeometry(geometry);
    m_window->setMinimumSize(geometry.size());
    m_window->setMaximumSize(geometry.size());
    // Not on screen yet: nothing can jump, so the view takes its place now rather than at the move.
    if (!m_window->isVisible())
        followWindowMove();
}

// The place the report names is not used: for a window the window manager framed, Qt at times
// reports it within the frame (0, 0). The window manager keeps the place asked for.
void VeskQuickPanel::followWindowMove()
{
    if (!m_root)
        return;
    const QPointF place = m_container.topLeft() - m_windowGeometry.topLeft();
    if (m_root->position() == place)
        return;
    m_root->setPosition(place);
    applyInputShape();
    applyBoundingShape();
}

void VeskQuickPanel::requestRebuild()
{
    if (m_rebuildPosted)
        return;
    m_rebuildPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildPosted = false;
            if (m_surface)
                m_surface->handleScreenParametersChange();
        },
        Qt::QueuedConnection);
}

#include "moc_VeskQuickPanel.cpp"
