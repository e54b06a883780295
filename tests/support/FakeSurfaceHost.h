// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchSurfaceHosting.h"

#include <QStringList>

/*!
 * \brief A notch panel that writes each call into a shared log: "expand", "showPinnedExpanded",
 * "pinFromPreview", "showMediaTransient 320x72", "showHoverPreview", "compact", "showResting",
 * "hide", "apply pinnedExpanded", "updateSizes 364x52 364x72 500x160".
 */
class FakeSurfaceHost final : public NotchSurfaceHosting
{
public:
    explicit FakeSurfaceHost(QStringList *log)
        : m_log(log)
    {
    }

    void expand() override { m_log->append(QStringLiteral("expand")); }
    void showPinnedExpanded() override { m_log->append(QStringLiteral("showPinnedExpanded")); }
    void pinFromPreview() override { m_log->append(QStringLiteral("pinFromPreview")); }
    void showMediaTransient(QSizeF size) override { m_log->append(QStringLiteral("showMediaTransient ") + text(size)); }
    void showHoverPreview() override { m_log->append(QStringLiteral("showHoverPreview")); }
    void compact() override { m_log->append(QStringLiteral("compact")); }
    void showResting() override { m_log->append(QStringLiteral("showResting")); }
    void hide() override { m_log->append(QStringLiteral("hide")); }
    void apply(VeskPresentationState state) override { m_log->append(QStringLiteral("apply ") + rawValue(state)); }
    void updateSizes(QSizeF hover, QSizeF mediaTransient, QSizeF pinned) override
    {
        m_log->append(QStringLiteral("updateSizes %1 %2 %3").arg(text(hover), text(mediaTransient), text(pinned)));
    }

    static QString text(QSizeF size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

private:
    QStringList *m_log;
};
