// SPDX-License-Identifier: GPL-3.0-or-later
// X11Fixture: a window's pixels as the X server holds them.
#include "X11Fixture.h"

#include <cstdlib>
#include <cstring>
#include <memory>

QImage X11Fixture::image(xcb_window_t window, const QRect &area) const
{
    const auto free = [](void *reply) { std::free(reply); };
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), free);
    if (!geometry)
        return {};
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free)> origin(
        xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr), free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> screen(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr), free);
    if (!origin || !screen)
        return {};
    // The server gives no pixels for whatever of the window lies beyond the screen's edge.
    const QRect whole = QRect(0, 0, geometry->width, geometry->height)
                            .intersected(QRect(-origin->dst_x, -origin->dst_y, screen->width, screen->height));
    const QRect wanted = area.isEmpty() ? whole : area.intersected(whole);
    if (wanted.isEmpty())
        return {};
    std::unique_ptr<xcb_get_image_reply_t, decltype(free)> reply(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(wanted.x()), int16_t(wanted.y()),
                                          uint16_t(wanted.width()), uint16_t(wanted.height()), ~0u),
                            nullptr),
        free);
    // An unviewable window has no pixels to give (the request fails with a Match error).
    if (!reply || (reply->depth != 24 && reply->depth != 32))
        return {};
    const int length = xcb_get_image_data_length(reply.get());
    if (length != wanted.width() * wanted.height() * 4)
        return {};
    // Depth 24 in 32-bit pixels, least significant byte first: Qt's RGB32 in memory.
    QImage image(wanted.size(), QImage::Format_RGB32);
    std::memcpy(image.bits(), xcb_get_image_data(reply.get()), size_t(length));
    // The pad byte is whatever the server keeps there; Qt reads it as opaque.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return image;
}
