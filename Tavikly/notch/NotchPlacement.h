// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchlessRestingStyle.h"
#include "ScreenGeometryProviding.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppSettings;

/*!
 * \brief Where the notch sits: the display the settings prefer (else the first one), the frames
 * of each state on it, and the open sizes read from them (stand-in sizes without a placement).
 *
 * Reads the displays and the settings afresh on every refresh; notifies only on a real change.
 * Main thread only.
 */
class NotchPlacement : public QObject
{
    Q_OBJECT

public:
    using RestingStyleProvider = std::function<NotchlessRestingStyle()>;

    //! The open sizes when the notch has no placement.
    static constexpr QSizeF fallbackMediaSize{320, 72};
    static constexpr QSizeF fallbackHoverSize{240, 52};

    //! Over \a geometry; \a restingStyleOverride, when given, decides the resting style instead of the settings.
    NotchPlacement(std::unique_ptr<ScreenGeometryProviding> geometry, std::optional<RestingStyleProvider> restingStyleOverride,
                   QObject *parent = nullptr);
    ~NotchPlacement() override;

    [[nodiscard]] ScreenGeometryProviding &screenGeometry() const { return *m_geometry; }
    [[nodiscard]] const std::optional<RestingStyleProvider> &notchlessRestingStyleOverride() const
    {
        return m_restingStyleOverride;
    }
    //! The placement; none before the first display was found.
    [[nodiscard]] const std::optional<VeskPlacement> &current() const { return m_current; }
    /*!
     * Where the resting notch would stand if it showed, while the placement hides it at rest:
     * where the pointer brings the hidden notch. None while the resting notch shows.
     */
    [[nodiscard]] const std::optional<Rect> &hiddenRestFrame() const { return m_hiddenRestFrame; }

    /*!
     * Recomputes the placement from the displays and \a settings (may be null: the first display,
     * the stand-in notch). With no display the old placement stays and none is returned.
     */
    std::optional<VeskPlacement> refresh(const AppSettings *settings);

    //! The media pop-up's size.
    [[nodiscard]] QSizeF mediaTransientSize() const;
    //! The hover preview's size: taller while there is media to show.
    [[nodiscard]] QSizeF hoverSize(bool withMedia) const;

    /*!
     * Whether \a point of a window whose content has \a contentSize (none: no window) falls on
     * the play/pause glyph of the pop-up (\a popUp) or else the hover preview (taller \a withMedia).
     */
    [[nodiscard]] bool isOnPlaybackGlyph(std::optional<QSizeF> contentSize, QPointF point, bool popUp, bool withMedia) const;

    //! The displays offered for the notch: stable id and name ("Display" when it has none) of
    //! each display with a stable id, in the desktop's order.
    [[nodiscard]] static QList<std::pair<QString, QString>> availableDisplays(ScreenGeometryProviding &geometry);

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<ScreenGeometryProviding> m_geometry;
    std::optional<RestingStyleProvider> m_restingStyleOverride;
    std::optional<VeskPlacement> m_current;
    std::optional<Rect> m_hiddenRestFrame;
};
