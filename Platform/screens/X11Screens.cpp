// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/X11Screens.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbReply.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSet>
#include <QSocketNotifier>
#include <QUuid>

#include <xcb/randr.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::chrono::milliseconds replyTimeout{500};

struct Monitor {
    QByteArray name;
    QRect geometry; // root coordinates
    bool primary = false;
    // From the monitor's first output with an EDID, else its first output.
    QString edidName;
    std::optional<QString> edidDigest;
    bool builtIn = false;
};

//! The monitor name descriptor (tag 0xFC) of an EDID base block, trimmed; empty without one.
QString edidMonitorName(const QByteArray &edid)
{
    if (edid.size() < 128)
        return {};
    for (int offset = 54; offset <= 108; offset += 18) {
        const auto *block = reinterpret_cast<const quint8 *>(edid.constData() + offset);
        if (block[0] != 0 || block[1] != 0 || block[2] != 0 || block[3] != 0xFC)
            continue;
        QByteArray text(reinterpret_cast<const char *>(block + 5), 13);
        const qsizetype end = text.indexOf('\n');
        if (end >= 0)
            text.truncate(end);
        return QString::fromLatin1(text).trimmed();
    }
    return {};
}

//! The EDID's SHA-256, its first 16 bytes written as a UUID.
QString edidDigest(const QByteArray &edid)
{
    const QByteArray hash = QCryptographicHash::hash(edid, QCryptographicHash::Sha256);
    return QUuid::fromRfc4122(hash.left(16)).toString(QUuid::WithoutBraces).toUpper();
}

//! Connector names of laptop panels.
bool isPanelOutputName(const QByteArray &name)
{
    return name.startsWith("eDP") || name.startsWith("LVDS") || name.startsWith("DSI");
}

//! 32-bit FNV-1a of \a text: a display number that survives restarts.
quint32 stableHash(const QByteArray &text)
{
    quint32 hash = 2166136261u;
    for (const char c : text) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}
} // namespace

struct X11Screens::Private {
    // Its own: the kept monitors and struts depend on events it selects.
    std::shared_ptr<XcbConnection> own;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t strutPartial = XCB_ATOM_NONE;
    xcb_atom_t strut = XCB_ATOM_NONE;
    bool hasRandr = false;
    uint8_t randrFirstEvent = 0;
    xcb_atom_t workArea = XCB_ATOM_NONE;
    xcb_atom_t edid = XCB_ATOM_NONE;
    xcb_atom_t connectorType = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    // Monitors and struts change only with an event this connection has selected, so they are
    // kept until one arrives (events are handled before every answer).
    std::optional<QList<Monitor>> monitorCache;
    std::optional<QList<QRect>> strutCache;
    QSet<xcb_window_t> strutWatched;

    void handleEvent(const xcb_generic_event_t *event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            // The root window is reconfigured whenever the screen size or a monitor changes.
            if (reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == root) {
                monitorCache.reset();
                strutCache.reset();
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (property->atom == strutPartial || property->atom == strut || property->atom == clientList || property->atom == workArea)
                strutCache.reset();
        } else if (type == XCB_DESTROY_NOTIFY) {
            strutWatched.remove(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        } else if (hasRandr && (type == randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrFirstEvent + XCB_RANDR_NOTIFY)) {
            monitorCache.reset();
            strutCache.reset();
        }
    }

    void drainEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            handleEvent(event);
            std::free(event);
        }
    }

    [[nodiscard]] Xcb::Clock::time_point deadline() const { return Xcb::Clock::now() + replyTimeout; }

    QHash<xcb_atom_t, QByteArray> atomNames; // a server never renames an atom

    QList<Monitor> monitorsFrom(const xcb_randr_get_monitors_reply_t *reply)
    {
        QList<Monitor> result;
        if (!reply)
            return result;
        std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> unnamed;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
            if (!atomNames.contains(it.data->name))
                unnamed.push_back({it.data->name, xcb_get_atom_name(connection, it.data->name)});
        }
        for (auto [atom, cookie] : unnamed) {
            if (auto name = Xcb::await<xcb_get_atom_name_reply_t>(connection, cookie, deadline()))
                atomNames.insert(atom, QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
        }
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
            Monitor monitor{atomNames.value(it.data->name), QRect(it.data->x, it.data->y, it.data->width, it.data->height),
                            bool(it.data->primary), {}, {}, false};
            const xcb_randr_output_t *outputs = xcb_randr_monitor_info_outputs(it.data);
            describeOutputs(monitor, std::vector<xcb_randr_output_t>(outputs, outputs + xcb_randr_monitor_info_outputs_length(it.data)));
            result.append(monitor);
        }
        return result;
    }

    //! What the outputs tell of \a monitor: the EDID's name and digest, and whether it is a panel
    //! (by connector type, else by connector name).
    void describeOutputs(Monitor &monitor, const std::vector<xcb_randr_output_t> &outputs)
    {
        bool described = false;
        for (const xcb_randr_output_t output : outputs) {
            auto info = Xcb::await<xcb_randr_get_output_info_reply_t>(
                connection, xcb_randr_get_output_info(connection, output, XCB_CURRENT_TIME), deadline());
            const QByteArray outputName = info ? QByteArray(reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get())),
                                                            xcb_randr_get_output_info_name_length(info.get()))
                                               : QByteArray();
            QByteArray edidBytes;
            if (edid != XCB_ATOM_NONE) {
                auto property = Xcb::await<xcb_randr_get_output_property_reply_t>(
                    connection, xcb_randr_get_output_property(connection, output, edid, XCB_ATOM_ANY, 0, 256, false, false), deadline());
                if (property && property->format == 8)
                    edidBytes = QByteArray(reinterpret_cast<const char *>(xcb_randr_get_output_property_data(property.get())),
                                           xcb_randr_get_output_property_data_length(property.get()));
            }
            bool panel = isPanelOutputName(outputName);
            if (connectorType != XCB_ATOM_NONE) {
                auto property = Xcb::await<xcb_randr_get_output_property_reply_t>(
                    connection, xcb_randr_get_output_property(connection, output, connectorType, XCB_ATOM_ANY, 0, 1, false, false),
                    deadline());
                if (property && property->format == 32 && xcb_randr_get_output_property_data_length(property.get()) >= 4) {
                    xcb_atom_t type = 0;
                    std::memcpy(&type, xcb_randr_get_output_property_data(property.get()), sizeof type);
                    if (auto typeName = Xcb::await<xcb_get_atom_name_reply_t>(connection, xcb_get_atom_name(connection, type), deadline()))
                        panel = panel
                             || QByteArray(xcb_get_atom_name_name(typeName.get()), xcb_get_atom_name_name_length(typeName.get())) == "Panel";
                }
            }
            if (described && edidBytes.isEmpty())
                continue;
            monitor.builtIn = panel;
            if (!edidBytes.isEmpty()) {
                monitor.edidName = edidMonitorName(edidBytes);
                monitor.edidDigest = edidDigest(edidBytes);
                return;
            }
            described = true;
        }
    }

    static QList<Monitor> qtMonitors()
    {
        QList<Monitor> result;
        if (!qGuiApp)
            return result;
        const QScreen *primary = QGuiApplication::primaryScreen();
        for (const QScreen *screen : QGuiApplication::screens())
            result.append(Monitor{screen->name().toUtf8(), screen->geometry(), screen == primary, {}, {}, false});
        return result;
    }

    QList<Monitor> monitors()
    {
        drainEvents();
        if (monitorCache)
            return *monitorCache;
        if (hasRandr)
            storeMonitors(monitorsFrom(Xcb::await<xcb_randr_get_monitors_reply_t>(connection, xcb_randr_get_monitors(connection, root, 1), deadline()).get()));
        return monitorCache ? *monitorCache : qtMonitors();
    }

    //! Keeps a RandR monitor list; an empty one (no reply) is not kept, Qt's screens stand in.
    void storeMonitors(const QList<Monitor> &monitors)
    {
        if (!monitors.isEmpty())
            monitorCache = monitors;
    }

    static QRect primaryOf(const QList<Monitor> &monitors)
    {
        for (const Monitor &monitor : monitors) {
            if (monitor.primary)
                return monitor.geometry;
        }
        return monitors.isEmpty() ? QRect() : monitors.first().geometry;
    }

    //! Each dock's reserved strips, in root coordinates, from the client list and root size.
    QList<QRect> struts(const xcb_get_property_reply_t *listReply, const xcb_get_geometry_reply_t *geometryReply)
    {
        QList<QRect> result;
        const auto clients = Xcb::cardinals(listReply, XCB_ATOM_WINDOW);
        if (!clients || !geometryReply)
            return result;
        const int rootWidth = geometryReply->width;
        const int rootHeight = geometryReply->height;
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
        for (const uint32_t window : *clients) {
            // Selected before the reads, so a later change of a strut shows as an event.
            if (!strutWatched.contains(window)) {
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
                strutWatched.insert(window);
            }
            cookies.push_back({Xcb::getProperty(connection, window, strutPartial, XCB_ATOM_CARDINAL, 12),
                               Xcb::getProperty(connection, window, strut, XCB_ATOM_CARDINAL, 4)});
        }
        for (auto [partialCookie, plainCookie] : cookies) {
            auto partial = Xcb::await<xcb_get_property_reply_t>(connection, partialCookie, deadline());
            auto plain = Xcb::await<xcb_get_property_reply_t>(connection, plainCookie, deadline());
            std::vector<uint32_t> v;
            if (auto values = Xcb::cardinals(partial.get(), XCB_ATOM_CARDINAL); values && values->size() >= 12) {
                v = *values;
            } else if (auto values = Xcb::cardinals(plain.get(), XCB_ATOM_CARDINAL); values && values->size() >= 4) {
                // A plain strut spans its whole edge.
                v = {(*values)[0], (*values)[1], (*values)[2], (*values)[3], 0, uint32_t(rootHeight - 1), 0, uint32_t(rootHeight - 1), 0,
                     uint32_t(rootWidth - 1), 0, uint32_t(rootWidth - 1)};
            } else {
                continue;
            }
            // left, right, top, bottom, then start/end of each along its edge.
            if (v[0])
                result.append(QRect(QPoint(0, int(v[4])), QPoint(int(v[0]) - 1, int(v[5]))));
            if (v[1])
                result.append(QRect(QPoint(rootWidth - int(v[1]), int(v[6])), QPoint(rootWidth - 1, int(v[7]))));
            if (v[2])
                result.append(QRect(QPoint(int(v[8]), 0), QPoint(int(v[9]), int(v[2]) - 1)));
            if (v[3])
                result.append(QRect(QPoint(int(v[10]), rootHeight - int(v[3])), QPoint(int(v[11]), rootHeight - 1)));
        }
        return result;
    }

    static QRect withoutStruts(QRect area, const QList<QRect> &struts)
    {
        const QRect monitor = area;
        for (const QRect &strutRect : struts) {
            const QRect overlap = strutRect.intersected(monitor);
            if (overlap.isEmpty())
                continue;
            // Cut from the side the strip is attached to: the one it spans completely.
            if (overlap.height() == monitor.height() || overlap.width() < overlap.height()) {
                if (overlap.center().x() < monitor.center().x())
                    area.setLeft(std::max(area.left(), overlap.right() + 1));
                else
                    area.setRight(std::min(area.right(), overlap.left() - 1));
            } else {
                if (overlap.center().y() < monitor.center().y())
                    area.setTop(std::max(area.top(), overlap.bottom() + 1));
                else
                    area.setBottom(std::min(area.bottom(), overlap.top() - 1));
            }
        }
        return area;
    }
};

X11Screens::X11Screens(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->own = display.openConnection();
    d->connection = d->own->get();
    if (d->own->hasError())
        return;
    d->root = d->own->root();
    const auto randrVersion = Xcb::requestRandrVersion(d->connection);
    const auto atoms = Xcb::internAtoms(d->connection,
                                        {"_NET_CLIENT_LIST", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT", "_NET_WORKAREA", "EDID", "ConnectorType"});
    d->clientList = atoms[0];
    d->strutPartial = atoms[1];
    d->strut = atoms[2];
    d->workArea = atoms[3];
    d->edid = atoms[4];
    d->connectorType = atoms[5];
    d->hasRandr = Xcb::hasMonitors(d->connection, randrVersion, d->deadline());
    d->randrFirstEvent = Xcb::randrFirstEvent(d->connection);
    // What the kept monitors and struts depend on: the root's size and properties (the client
    // list, the work area) and RandR's screen, CRTC and output changes.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &mask);
    if (d->hasRandr)
        xcb_randr_select_input(d->connection, d->root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    xcb_flush(d->connection);
    // Events are read as they come, so none pile up between calls.
    if (QCoreApplication::instance()) {
        d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
        QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [this] { d->drainEvents(); });
    }
}

X11Screens::~X11Screens()
{
    d->notifier.reset();
}

bool X11Screens::isConnected() const
{
    return d->own->isConnected();
}

QList<ScreenInfo> X11Screens::screens()
{
    QList<ScreenInfo> result;
    if (!isConnected())
        return result;
    d->drainEvents();
    std::optional<xcb_randr_get_monitors_cookie_t> monitorsCookie;
    if (d->hasRandr && !d->monitorCache)
        monitorsCookie = xcb_randr_get_monitors(d->connection, d->root, 1);
    if (!d->strutCache) {
        const auto listCookie = Xcb::getProperty(d->connection, d->root, d->clientList, XCB_ATOM_WINDOW, 4096);
        const auto geometryCookie = xcb_get_geometry(d->connection, d->root);
        if (monitorsCookie)
            d->storeMonitors(d->monitorsFrom(Xcb::await<xcb_randr_get_monitors_reply_t>(d->connection, *monitorsCookie, d->deadline()).get()));
        auto listReply = Xcb::await<xcb_get_property_reply_t>(d->connection, listCookie, d->deadline());
        auto geometryReply = Xcb::await<xcb_get_geometry_reply_t>(d->connection, geometryCookie, d->deadline());
        if (listReply && geometryReply)
            d->strutCache = d->struts(listReply.get(), geometryReply.get());
    } else if (monitorsCookie) {
        d->storeMonitors(d->monitorsFrom(Xcb::await<xcb_randr_get_monitors_reply_t>(d->connection, *monitorsCookie, d->deadline()).get()));
    }
    const QList<Monitor> monitors = d->monitorCache ? *d->monitorCache : Private::qtMonitors();
    const QList<QRect> struts = d->strutCache.value_or(QList<QRect>());
    const QRect primary = Private::primaryOf(monitors);
    // Relative to the primary monitor, y turned upward with the primary's top at its height.
    const auto toGlobal = [&primary](const QRect &r) {
        const double top = r.y() - primary.y();
        return Rect(r.x() - primary.x(), primary.height() - top - r.height(), r.width(), r.height());
    };
    for (const Monitor &monitor : monitors) {
        const QString monitorName = QString::fromUtf8(monitor.name);
        std::optional<QString> stableID = monitor.edidDigest;
        if (!stableID && !monitorName.isEmpty())
            stableID = monitorName;
        result.append(ScreenInfo{stableHash(monitor.name), toGlobal(monitor.geometry), toGlobal(Private::withoutStruts(monitor.geometry, struts)),
                                 1.0, monitor.edidName.isEmpty() ? monitorName : monitor.edidName, stableID, monitor.builtIn});
    }
    return result;
}

double X11Screens::primaryScreenMaxY()
{
    if (!isConnected())
        return 0;
    const QList<Monitor> monitors = d->monitors();
    return monitors.isEmpty() ? 0 : Private::primaryOf(monitors).height();
}

quint32 X11Screens::mainDisplayID()
{
    if (!isConnected())
        return 0;
    const QList<Monitor> monitors = d->monitors();
    for (const Monitor &monitor : monitors) {
        if (monitor.primary)
            return stableHash(monitor.name);
    }
    return monitors.isEmpty() ? 0 : stableHash(monitors.first().name);
}

Point X11Screens::mouseLocation()
{
    if (!isConnected())
        return {};
    const QRect primary = Private::primaryOf(d->monitors());
    auto pointer = Xcb::await<xcb_query_pointer_reply_t>(d->connection, xcb_query_pointer(d->connection, d->root), d->deadline());
    if (!pointer)
        return {};
    return Point{double(pointer->root_x - primary.x()), double(primary.height() - (pointer->root_y - primary.y()))};
}

QPoint X11Screens::nativePrimaryOrigin()
{
    return isConnected() ? Private::primaryOf(d->monitors()).topLeft() : QPoint();
}
