// SPDX-License-Identifier: GPL-3.0-or-later
#include "CameraMirrorPreview.h"

#include "multimedia/CameraBackend.h"

#include <QHash>

namespace
{
//! The preview each capture shows in now, so that an older preview going away leaves it alone.
QHash<const CameraBackend *, const CameraMirrorPreview *> &shownBy()
{
    // Keys and values are plain addresses and own nothing; release() removes an entry when its
    // preview lets go.
    static QHash<const CameraBackend *, const CameraMirrorPreview *> previews;
    return previews;
}
} // namespace

CameraMirrorPreview::CameraMirrorPreview(QObject *parent)
    : QObject(parent)
{
}

CameraMirrorPreview::~CameraMirrorPreview()
{
    release();
}

void CameraMirrorPreview::setSession(QObject *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
    bind();
}

void CameraMirrorPreview::setOutput(QObject *output)
{
    if (m_output == output)
        return;
    m_output = output;
    Q_EMIT outputChanged();
    bind();
}

void CameraMirrorPreview::bind()
{
    auto *capture = qobject_cast<CameraBackend *>(m_session);
    // Compares what is wanted with what was last handed over, so setting one property while the
    // other is still missing binds nothing yet.
    if (capture == m_bound && m_output == m_boundOutput)
        return;
    // The old capture must let go first, because release() clears the very fields that are set
    // below.
    release();
    if (!capture || !m_output)
        return;
    m_bound = capture;
    m_boundOutput = m_output;
    shownBy().insert(capture, this);
    capture->setPreview(m_output);
}

void CameraMirrorPreview::release()
{
    CameraBackend *capture = m_bound;
    m_bound = nullptr;
    m_boundOutput = nullptr;
    if (!capture)
        return;
    // If preview A binds a capture and B then binds the same one, the entry names B, so A's
    // release leaves B's output in place.
    if (shownBy().value(capture) == this) {
        shownBy().remove(capture);
        capture->setPreview(nullptr);
    }
}

#include "moc_CameraMirrorPreview.cpp"
