// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

/*!
 * \brief One window the capture layer can picture.
 *
 * The frame is the outer frame (decorations included) with its origin at the primary
 * display's top-left corner and y downward, as the other desktop's capture framework gives it.
 */
struct CaptureWindow {
    //! The window's number: on X11 the client window, as the window list gives it.
    qint64 windowID = 0;
    //! The owning process; 0 when unknown.
    qint32 processIdentifier = 0;
    //! The owning application's identifier (on X11 the WM_CLASS class); absent when unknown.
    std::optional<QString> bundleIdentifier;
    //! Empty when the window has none.
    QString title;
    Rect frame;

    bool operator==(const CaptureWindow &) const = default;
};

/*!
 * \brief Still pictures of single windows.
 *
 * Main thread only; completions are delivered on the main thread exactly once (a backend may
 * deliver before the call that asked returns; the X11 one never does).
 */
class WindowCapture : public QObject
{
    Q_OBJECT

public:
    //! What a capture that gave no picture reports. The declined code never occurs on X11.
    enum CaptureError {
        noError = 0,
        //! The window is gone, unmapped (minimised, on another desktop) or refused as input.
        windowUnavailable = 1,
        //! The transfer failed or did not finish in time.
        transferFailed = 2,
        //! The user declined capture (the other desktop's -3801).
        userDeclined = -3801,
    };

    using Completion = std::function<void(const std::optional<QImage> &image, int error)>;
    using ContentCompletion = std::function<void(const std::optional<QList<CaptureWindow>> &windows)>;

    explicit WindowCapture(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~WindowCapture() override = default;

    //! Whether windows can be captured at all (on X11: Composite 0.2 or later).
    [[nodiscard]] virtual bool preflight() = 0;
    //! Every managed top-level window, mapped or not; nothing when the list cannot be read.
    virtual void shareableContent(ContentCompletion completion) = 0;
    //! Pictures \a window scaled to fit \a width × \a height (centred, transparent around it, no cursor).
    virtual void capture(const CaptureWindow &window, int width, int height, Completion completion) = 0;
};
