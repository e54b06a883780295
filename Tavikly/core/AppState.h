// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"
#include "AppSection.h"

#include <QObject>
#include <QUuid>
#include <QVariant>

#include <chrono>
#include <optional>

class Scheduler;

/*!
 * \brief The small unsaved state that services and views share.
 *
 * The section the main window shows, the one banner on screen, and the token that tells
 * permission views to read the permission states again. Every start begins afresh. Signals
 * fire only on real changes. Main thread only.
 */
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedSection READ selectedSectionName WRITE setSelectedSectionName NOTIFY selectedSectionChanged)
    Q_PROPERTY(QVariant banner READ bannerValue NOTIFY bannerChanged)
    Q_PROPERTY(QUuid permissionRefreshToken READ permissionRefreshToken NOTIFY permissionRefreshTokenChanged)

public:
    static constexpr std::chrono::seconds defaultBannerLifetime{4};

    explicit AppState(Scheduler &scheduler, std::chrono::milliseconds bannerLifetime = defaultBannerLifetime,
                      QObject *parent = nullptr);

    [[nodiscard]] AppSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(AppSection section);

    [[nodiscard]] const std::optional<AppBanner> &banner() const { return m_banner; }
    //! Assigning the banner already shown (or none when none is) notifies nobody.
    void setBanner(const std::optional<AppBanner> &banner);

    [[nodiscard]] QUuid permissionRefreshToken() const { return m_permissionRefreshToken; }
    void setPermissionRefreshToken(const QUuid &token);
    //! Assigns a fresh token, which always notifies.
    Q_INVOKABLE void renewPermissionRefreshToken();

    /*!
     * \brief Shows \a message as the current banner, replacing any other at once.
     *
     * The banner clears itself after the banner lifetime unless it has been replaced or cleared
     * by then; a later banner is never cleared by an earlier one's expiry.
     */
    void showBanner(const QString &message, AppBanner::Style style);
    //! Shows \a banner, with a fresh id, until it is dismissed or replaced; returns the id.
    QUuid showLastingBanner(AppBanner banner);
    /*!
     * \brief Tells that something is not being saved: \a message as a lasting error banner, and
     * notSaved() for the notice a user away from the main window sees.
     */
    void reportNotSaved(const QString &message);
    //! Removes the banner before its time, as a view's close button does.
    Q_INVOKABLE void dismissBanner() { setBanner(std::nullopt); }

    [[nodiscard]] QString selectedSectionName() const;
    //! Ignores anything that is not a section's raw value.
    void setSelectedSectionName(const QString &name);
    [[nodiscard]] QVariant bannerValue() const;

Q_SIGNALS:
    void selectedSectionChanged();
    void bannerChanged();
    void permissionRefreshTokenChanged();
    void notSaved(const QString &message);

private:
    Scheduler &m_scheduler;
    std::chrono::milliseconds m_bannerLifetime;
    AppSection m_selectedSection = AppSection::dashboard;
    std::optional<AppBanner> m_banner;
    QUuid m_permissionRefreshToken = QUuid::createUuid();
};
