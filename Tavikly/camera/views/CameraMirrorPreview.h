// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class CameraBackend;

/*!
 * \brief Shows a camera capture (the camera service's session) in the camera page's video output.
 *
 * The output is handed to the capture once, and again only when the session object or the
 * output changes: an update with the same session costs a comparison. A preview that goes away
 * takes its output back from the capture, unless another preview has shown the capture since.
 * Main thread only.
 */
class CameraMirrorPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    //! The capture (a CameraBackend); anything else shows nothing.
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY sessionChanged)
    //! Where the capture shows: a VideoOutput or a QVideoSink.
    Q_PROPERTY(QObject *output READ output WRITE setOutput NOTIFY outputChanged)

public:
    explicit CameraMirrorPreview(QObject *parent = nullptr);
    ~CameraMirrorPreview() override;

    [[nodiscard]] QObject *session() const { return m_session; }
    void setSession(QObject *session);
    [[nodiscard]] QObject *output() const { return m_output; }
    void setOutput(QObject *output);

Q_SIGNALS:
    void sessionChanged();
    void outputChanged();

private:
    void bind();
    void release();

    QPointer<QObject> m_session;
    QPointer<QObject> m_output;
    //! The capture this preview last handed its output to.
    QPointer<CameraBackend> m_bound;
    QPointer<QObject> m_boundOutput;
};
