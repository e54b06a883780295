// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServices.h"

#include <QObject>
#include <QPointer>

/*!
 * \brief A view-model's weak hold on the application's services, set from QML as any object.
 *
 * It reads as null once the application has gone, and as null for an object that is not the
 * application's services.
 */
class AppServicesReference
{
public:
    AppServicesReference &operator=(AppServices *services)
    {
        m_guard = services ? &services->lifetime() : nullptr;
        m_services = services;
        return *this;
    }

    [[nodiscard]] AppServices *data() const { return m_guard ? m_services : nullptr; }
    //! The object QML handed over, for reading the property back.
    [[nodiscard]] QObject *object() const { return m_guard.data(); }
    explicit operator bool() const { return data() != nullptr; }
    AppServices *operator->() const { return data(); }
    AppServices &operator*() const { return *data(); }
    bool operator==(const AppServices *services) const { return data() == services; }

    //! The services behind an object QML hands over, or null.
    [[nodiscard]] static AppServices *of(QObject *object) { return dynamic_cast<AppServices *>(object); }

private:
    QPointer<QObject> m_guard;
    AppServices *m_services = nullptr;
};
