// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/WindowCapture.h"

#include <QHash>
#include <QList>

/*!
 * \brief Scripted window capture: the windows it offers, the picture or error each capture
 * gives, and when captures complete.
 *
 * Captures wait until the test completes them (completeNext, complete, completeAll), in any
 * order it likes; every request is recorded with the size asked for.
 */
class FakeWindowCapture : public WindowCapture
{
    Q_OBJECT

public:
    struct Request {
        CaptureWindow window;
        int width = 0;
        int height = 0;
    };

    bool permitted = true;
    //! Absent: the content cannot be read.
    std::optional<QList<CaptureWindow>> windows = QList<CaptureWindow>{};
    //! The picture a window's capture gives (its size is the size asked for), else an error.
    QHash<qint64, QColor> colours;
    QHash<qint64, int> errors;

    QList<Request> requests;
    int contentReads = 0;

    bool preflight() override { return permitted; }

    //! Delivered at once.
    void shareableContent(ContentCompletion completion) override
    {
        ++contentReads;
        completion(windows);
    }

    void capture(const CaptureWindow &window, int width, int height, Completion completion) override
    {
        requests.append(Request{window, width, height});
        m_pending.append({window.windowID, std::move(completion)});
    }

    //! Captures asked for and not completed yet.
    [[nodiscard]] int pendingCount() const { return int(m_pending.size()); }
    [[nodiscard]] QList<qint64> pendingWindows() const
    {
        QList<qint64> ids;
        for (const auto &pending : m_pending)
            ids.append(pending.first);
        return ids;
    }

    //! Completes the pending capture of \a windowID; false when none waits.
    bool complete(qint64 windowID)
    {
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (m_pending[i].first == windowID) {
                auto pending = m_pending.takeAt(i);
                deliver(pending);
                return true;
            }
        }
        return false;
    }
    bool completeNext() { return !m_pending.isEmpty() && complete(m_pending.first().first); }
    void completeAll()
    {
        while (completeNext()) {
        }
    }

private:
    void deliver(std::pair<qint64, Completion> &pending)
    {
        const Request *asked = nullptr;
        for (const Request &request : requests) {
            if (request.window.windowID == pending.first)
                asked = &request;
        }
        if (const int error = errors.value(pending.first, noError); error != noError || !colours.contains(pending.first)) {
            pending.second(std::nullopt, error != noError ? error : int(windowUnavailable));
            return;
        }
        QImage image(asked->width, asked->height, QImage::Format_ARGB32_Premultiplied);
        image.fill(colours.value(pending.first));
        pending.second(image, noError);
    }

    QList<std::pair<qint64, Completion>> m_pending;
};
