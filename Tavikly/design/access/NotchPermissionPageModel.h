// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServices.h"
#include "NotchPageHost.h"
#include "PackageServices.h"
#include "PermissionKind.h"
#include "PermissionState.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>


/*!
 * \brief What a notch page behind a permission (calendar, camera) shares: whether the notch
 * hosting it (NotchPageHost) is asking for the permission or has recorded a state other than
 * granted, the access card for that state, and the action that opens the permission's settings.
 *
 * A page shows, first that applies: a waiting card while the notch checks or requests the
 * permission; the access card while a state other than granted is recorded; then its own
 * content. No recorded state counts as granted. Main thread only.
 */
class NotchPermissionPageModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    //! The notch the page is on; its services come through it.
    Q_PROPERTY(NotchPageHost *host READ host WRITE setHost NOTIFY hostChanged)
    //! What the page shows: "waiting", "accessStatus" or the page's own (see the page's model).
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    //! The access card (NotchAccessStatus) while content is "accessStatus", else undefined.
    Q_PROPERTY(QVariant accessStatus READ accessStatus NOTIFY contentChanged)

public:
    //! What the permission leaves of the page: the waiting card, the access card, or the page.
    enum class Gate { waiting, accessStatus, open };

    [[nodiscard]] static Gate gate(bool beingRequested, std::optional<PermissionState> recorded);

    [[nodiscard]] NotchPageHost *host() const;
    void setHost(NotchPageHost *host);
    [[nodiscard]] QString content() const;
    [[nodiscard]] QVariant accessStatus() const;
    [[nodiscard]] PermissionKind kind() const { return m_kind; }

    //! Opens the permission's settings (the page's settings button and the access card's).
    Q_INVOKABLE void openPermissionSettings();
    /*!
     * Forgets the consent the user declined and asks for it again (the access card's button
     * that asks again); the answer is recorded in the notch as a fresh reading is.
     */
    Q_INVOKABLE void askAgain();

Q_SIGNALS:
    void hostChanged();
    void contentChanged();

protected:
    NotchPermissionPageModel(PermissionKind kind, QObject *parent);

    [[nodiscard]] Gate currentGate() const;
    //! The page's own content once the permission lets it show.
    [[nodiscard]] virtual QString openContent() const = 0;
    //! Connects to what the page reads besides the permission.
    virtual void attach(NotchPageHost &host) = 0;
    [[nodiscard]] AppServices *environment() const;
    //! The \a Service a package published in the notch's application, or null.
    template<class Service>
    [[nodiscard]] Service *published() const
    {
        AppServices *env = environment();
        return env ? env->packageServices().find<Service>() : nullptr;
    }

private:
    PermissionKind m_kind;
    QPointer<NotchPageHost> m_host;
};
