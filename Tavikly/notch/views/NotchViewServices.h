// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionSnapshot.h"

#include "scheduler/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppSettings;
class MediaService;
class ModuleRegistry;
class TavikNotchController;

/*!
 * \brief What the notch's views read: the controller's state, the open sizes of the current
 * placement and the media the notch may show, with a notification for each change.
 *
 * The visible media is the media service's snapshot while the media module runs and something
 * plays or is paused; a stopped player counts as none. Sizes fall back to the stand-in sizes
 * when the notch has no placement. Main thread only.
 */
class NotchViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch's host makes its view services.")

    Q_PROPERTY(QString presentationState READ presentationState NOTIFY presentationStateChanged)
    Q_PROPERTY(bool isExpandedContentDismissing READ isExpandedContentDismissing NOTIFY isExpandedContentDismissingChanged)
    Q_PROPERTY(bool isMediaTransientDismissing READ isMediaTransientDismissing NOTIFY isMediaTransientDismissingChanged)
    //! A file drag is being placed or shared: the pinned shell shows whatever the state.
    Q_PROPERTY(bool isDragSessionActive READ isDragSessionActive NOTIFY dragSessionChanged)
    //! The motion the controller named for its latest change ("none", "rest", "pin", …).
    Q_PROPERTY(QString transitionAnimation READ transitionAnimation NOTIFY transitionAnimationChanged)
    Q_PROPERTY(QSizeF expandedSize READ expandedSize NOTIFY sizesChanged)
    Q_PROPERTY(QSizeF transientSize READ transientSize NOTIFY sizesChanged)
    //! The hover preview's size: taller while there is media to show.
    Q_PROPERTY(QSizeF hoverSize READ hoverSize NOTIFY sizesChanged)
    //! The snapshot the notch's resting and hover views show (MediaSessionSnapshot), or undefined.
    Q_PROPERTY(QVariant visibleMediaSnapshot READ visibleMediaSnapshotValue NOTIFY visibleMediaChanged)
    Q_PROPERTY(bool hasVisibleMedia READ hasVisibleMedia NOTIFY visibleMediaChanged)
    Q_PROPERTY(bool isVisibleMediaPlaying READ isVisibleMediaPlaying NOTIFY visibleMediaChanged)
    //! Names the visible track: equal for the same track, another for the next; empty without media.
    Q_PROPERTY(QString visibleMediaIdentity READ visibleMediaIdentity NOTIFY visibleMediaChanged)
    //! What the media service publishes (MediaSessionSnapshot), or undefined; whatever its state.
    Q_PROPERTY(QVariant publishedMediaSnapshot READ publishedMediaSnapshot NOTIFY publishedMediaChanged)
    //! The hover has lasted long enough for moving text and bars.
    Q_PROPERTY(bool hoverChromeSettled READ hoverChromeSettled NOTIFY hoverChromeSettledChanged)
    Q_PROPERTY(QString contentRoute READ contentRoute NOTIFY contentRouteChanged)
    //! The clipboard module runs, so the home row has its clipboard card.
    Q_PROPERTY(bool includesClipboard READ includesClipboard NOTIFY runningModulesChanged)
    //! The home page's main tile ("media", "cameraMirror", …; empty: none) and its other tiles, in order.
    Q_PROPERTY(QString homeMain READ homeMain NOTIFY homeContentsChanged)
    Q_PROPERTY(QStringList homeOthers READ homeOthers NOTIFY homeContentsChanged)
    //! The track that opened the media pop-up (MediaSessionSnapshot), or undefined.
    Q_PROPERTY(QVariant transientMediaSnapshot READ transientMediaSnapshot NOTIFY transientMediaSnapshotChanged)

public:
    static constexpr QSizeF fallbackExpandedSize{500, 160};

    /*!
     * Over \a controller, \a modules (whose running set says whether media shows) and \a media
     * (none when the media feature is absent).
     */
    NotchViewServices(TavikNotchController &controller, AppSettings &settings, ModuleRegistry &modules, MediaService *media,
                      Scheduler &scheduler, QObject *parent = nullptr);

    [[nodiscard]] TavikNotchController *controller() const;
    [[nodiscard]] QString presentationState() const;
    [[nodiscard]] bool isExpandedContentDismissing() const;
    [[nodiscard]] bool isMediaTransientDismissing() const;
    [[nodiscard]] bool isDragSessionActive() const;
    [[nodiscard]] QString transitionAnimation() const;
    [[nodiscard]] QSizeF expandedSize() const;
    [[nodiscard]] QSizeF transientSize() const;
    [[nodiscard]] QSizeF hoverSize() const;

    [[nodiscard]] const std::optional<MediaSessionSnapshot> &visibleMediaSnapshot() const { return m_visibleMedia; }
    [[nodiscard]] QVariant visibleMediaSnapshotValue() const;
    [[nodiscard]] bool hasVisibleMedia() const { return m_visibleMedia.has_value(); }
    [[nodiscard]] bool isVisibleMediaPlaying() const;
    [[nodiscard]] QString visibleMediaIdentity() const;
    [[nodiscard]] QVariant transientMediaSnapshot() const;
    [[nodiscard]] QVariant publishedMediaSnapshot() const;
    [[nodiscard]] bool hoverChromeSettled() const;
    [[nodiscard]] QString contentRoute() const;
    [[nodiscard]] bool includesClipboard() const;
    [[nodiscard]] QString homeMain() const;
    [[nodiscard]] QStringList homeOthers() const;

    //! Names \a snapshot's track (a MediaSessionSnapshot) as visibleMediaIdentity does; empty for anything else.
    Q_INVOKABLE QString identityOf(const QVariant &snapshot) const;
    //! The progress row of \a snapshot (a MediaSessionSnapshot) now (NotchMediaProgress), or undefined.
    Q_INVOKABLE QVariant progressNow(const QVariant &snapshot) const;
    //! The home row's widths (NotchHomeRow) for \a main (empty: none) and \a others in \a width.
    Q_INVOKABLE QVariant homeRow(const QString &main, const QStringList &others, qreal width) const;
    //! Shows the page named \a route ("media", "camera", …); an unknown name does nothing.
    Q_INVOKABLE void selectRoute(const QString &route);

    //! Escape: the notch closes as the controller closes it.
    Q_INVOKABLE void collapse();
    //! A press on the resting notch from an assistive technology: as a click on it.
    Q_INVOKABLE void activate();

Q_SIGNALS:
    void presentationStateChanged();
    void isExpandedContentDismissingChanged();
    void isMediaTransientDismissingChanged();
    void dragSessionChanged();
    void transitionAnimationChanged();
    void sizesChanged();
    void visibleMediaChanged();
    void transientMediaSnapshotChanged();
    void publishedMediaChanged();
    void hoverChromeSettledChanged();
    void contentRouteChanged();
    void runningModulesChanged();
    void homeContentsChanged();

private:
    void updateVisibleMedia();

    QPointer<TavikNotchController> m_controller;
    AppSettings &m_settings;
    ModuleRegistry &m_modules;
    QPointer<MediaService> m_media;
    Scheduler &m_scheduler;
    std::optional<MediaSessionSnapshot> m_visibleMedia;
};
