// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageProviders.h"

#include <QtGlobal>

#include <typeindex>
#include <unordered_map>

/*!
 * \brief The services the feature packages make, found by their type.
 *
 * A package publishes what it made while it initialises; a package listed after it finds it
 * there, through the type another feature exports (its capability interface or service
 * class). The pool owns nothing: each package owns its services and outlives the pool's
 * readers. The image providers the packages contribute for QML are kept beside them. Main
 * thread only.
 */
class PackageServices
{
public:
    template<typename T>
    void publish(T &service)
    {
        m_services[std::type_index(typeid(T))] = &service;
    }

    //! The service published as \a T, or null when no package made one.
    template<typename T>
    [[nodiscard]] T *find() const
    {
        const auto found = m_services.find(std::type_index(typeid(T)));
        return found == m_services.end() ? nullptr : static_cast<T *>(found->second);
    }

    //! The service published as \a T; asking for one no package made is a programming error.
    template<typename T>
    [[nodiscard]] T &get() const
    {
        T *service = find<T>();
        Q_ASSERT_X(service, "PackageServices::get", typeid(T).name());
        return *service;
    }

    //! The QML image providers the packages contribute, which the application installs.
    [[nodiscard]] ImageProviders &imageProviders() { return m_imageProviders; }
    [[nodiscard]] const ImageProviders &imageProviders() const { return m_imageProviders; }

private:
    ImageProviders m_imageProviders;
    std::unordered_map<std::type_index, void *> m_services;
};
