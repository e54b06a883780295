// SPDX-License-Identifier: GPL-3.0-or-later
// What a window asks of the window manager and the server beyond its frame: its type and
// states, its shapes and its depth; and what a client printed for the test.
#include "X11Fixture.h"

#include <QProcess>
#include <QVariant>

#include <xcb/shape.h>

#include <cstdlib>

namespace
{
// Queries the X server synchronously: a request goes out, the call blocks for its reply, and
// errors are dropped, so a failed query looks like an empty list or false. Replies are allocated
// with malloc by xcb, and Reply frees them on every return path. The type and state readers share
// atomNames, which turns a property's atoms into names. printedLines asks the fixture's child
// processes instead, matching them to the window by process id.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> adopt(T *reply)
{
    return Reply<T>(reply, &std::free);
}

QString atomName(xcb_connection_t *connection, xcb_atom_t atom)
{
    auto reply = adopt(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    // The name in the reply is not NUL-terminated, so its length has to be passed along.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

QStringList atomNames(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    // The length counts 32-bit units, so at most 64 atoms are read and further ones are dropped
    // silently.
    auto reply = adopt(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, property, XCB_ATOM_ATOM, 0, 64), nullptr));
    QStringList names;
    // A property that is not set comes back with format 0 and ends here too, before the value is
    // cast to atoms.
    if (!reply || reply->format != 32)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 12 bytes make 3 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        names << atomName(connection, atoms[i]);
    return names;
}
} // namespace

QStringList X11Fixture::windowTypes(xcb_window_t window) const
{
    return atomNames(m_connection, window, atom("_NET_WM_WINDOW_TYPE"));
}

QStringList X11Fixture::windowStates(xcb_window_t window) const
{
    return atomNames(m_connection, window, atom("_NET_WM_STATE"));
}

std::optional<quint32> X11Fixture::desktop(xcb_window_t window) const
{
    const auto values = cardinals(window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    if (!values || values->empty())
        return std::nullopt;
    return values->front();
}

QList<QRect> X11Fixture::shape(xcb_window_t window, ShapeKind kind) const
{
    const auto cookie = xcb_shape_get_rectangles(m_connection, window, kind == ShapeKind::input ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING);
    auto reply = adopt(xcb_shape_get_rectangles_reply(m_connection, cookie, nullptr));
    QList<QRect> rects;
    if (!reply)
        return rects;
    const xcb_rectangle_t *list = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i)
        rects << QRect(list[i].x, list[i].y, list[i].width, list[i].height);
    return rects;
}

bool X11Fixture::isTranslucent(xcb_window_t window) const
{
    auto reply = adopt(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // Depth 32 leaves 8 bits for alpha beside 24 of colour; a missing reply counts as not
    // translucent.
    return reply && reply->depth == 32;
}

QStringList X11Fixture::printedLines(xcb_window_t window) const
{
    const qint64 owner = pid(window);
    for (const auto &process : m_children) {
        if (process->processId() != owner)
            continue;
        // Kept on the process, since reading takes the output away.
        QByteArray printed = process->property("printed").toByteArray() + process->readAllStandardOutput();
        // Each call returns everything so far: after "a" and later "b" were printed, the second
        // call gives both lines.
        process->setProperty("printed", printed);
        return QString::fromUtf8(printed).split(u'\n', Qt::SkipEmptyParts);
    }
    return {};
}
